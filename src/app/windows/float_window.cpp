/*
 * Holds the table of what is fixed about each kind of window and builds the starting state of the
 * tool windows from it. Both the lookup and the constructor use the number of a `WindowKind` as
 * the row, so the rows must stay in the order of the enum.
 */
#include "app/windows/float_window.h"

#include <iterator>

namespace quorvel::app {
namespace {

using enum Dock;

/// In the order of `WindowKind`.
constexpr WindowTraits kTraits[] = {
    {"help", {80, 100, 560, 480}, Floating, 280, 160},
    {"outline", {40, 100, 320, 420}, Left, 200, 140, KeyFocus::Outline},
    {"backlinks", {80, 120, 360, 320}, Floating, 200, 120, KeyFocus::Backlinks},
    {"sitemap", {140, 110, 340, 460}, Right, 200, 140, KeyFocus::Sitemap},
    {"page", {60, 110, 260, 420}, Left, 160, 120, KeyFocus::Page},
    {"history", {100, 130, 440, 360}, Floating, 200, 120, KeyFocus::History},
    {"vertical-tabs", {50, 130, 260, 440}, Floating, 200, 120},
    {"styles", {140, 100, 320, 420}, Floating, 220, 240, KeyFocus::Styles},
    {"style-manager", {200, 120, 560, 560}, Floating, 420, 310, KeyFocus::StyleManager},
    {"bookmarks", {130, 145, 460, 400}, Floating, 240, 180},
    {"downloads", {120, 160, 520, 380}, Floating, 200, 120},
    {"", {170, 170, 490, 350}, Floating, 300, 240},
    {"annotations", {150, 110, 430, 540}, Right, 260, 260},
    {"context", {160, 180, 420, 360}, Floating, 280, 200, KeyFocus::Context},
    {"revisions", {120, 140, 550, 560}, Right, 300, 240, KeyFocus::Revisions},
    {"nostr-explorer", {180, 120, 560, 520}, Right, 340, 260},
    {"lemmy-explorer", {190, 130, 560, 520}, Floating, 340, 260},
    {"subscriptions", {170, 155, 590, 480}, Floating, 240, 180},
    {"certificates", {160, 120, 520, 460}, Right, 300, 240},
    {"cookies", {160, 120, 540, 460}, Floating, 300, 240},
    {"identities", {180, 140, 520, 480}, Right, 300, 240},
    {"related-sites", {150, 120, 380, 480}, Right, 300, 240},
    {"matrix-explorer", {200, 140, 560, 520}, Floating, 340, 260},
    {"hover-help", {200, 160, 360, 300}, Right, 240, 160},
    {"media", {140, 140, 440, 200}, Floating, 260, 150},
    {"speech", {80, 96, 600, 272}, Floating, 440, 180},
    {"", {0, 0, 540, 440}, Floating, 280, 160, KeyFocus::Document},
};
// The extra row is that of `Document`, which has no tool window. This catches a missing or surplus
// row but not two swapped ones, which would compile and give each kind the other's traits.
static_assert(std::size(kTraits) == kToolWindowCount + 1);

}  // namespace

// The kind is not checked against the table's size. The reference is to static data and stays
// valid for the whole run.
const WindowTraits& window_traits(WindowKind kind)
{
    return kTraits[static_cast<std::size_t>(kind)];
}

WindowsState::WindowsState()
{
    // Stops before `Document`, whose windows live in `soft_windows`. The table's dock is not
    // applied here: each tool window begins closed and floating, with `geom` and `free_geom` alike
    // at scale 1.
    for (std::size_t index = 0; index < kToolWindowCount; ++index)
        tool_windows[index] = {.kind = static_cast<WindowKind>(index),
                               .geom = kTraits[index].rect,
                               .free_geom = kTraits[index].rect};
}

}  // namespace quorvel::app

/*
 * Works out the title bar colours of each tint at compile time from three base colours, and looks
 * up tints and history lanes in constant tables. The lookups accept values outside their tables:
 * an unknown tint falls back to the first row, and lane numbers wrap around.
 */
#include "ui/core/theme.h"

#include <array>
#include <cstddef>

namespace quorvel::theme {
namespace {

struct Hue {
    Rgb light;
    Rgb mid;
    Rgb dark;
};

constexpr TintColors tint_of(const Hue& hue)
{
    // The edge is the middle colour darkened by 38 percent: for blue, {110, 174, 240} becomes {68,
    // 108, 149}. The idle colours are the neutral ones with about a fifth of the hue mixed in.
    return {.top = hue.light,
            .bottom = hue.mid,
            .edge = mix(hue.mid, {0, 0, 0}, 0.38F),
            .text = hue.dark,
            .idle_top = mix(kPalette.title_idle_top, hue.light, 0.22F),
            .idle_bottom = mix(kPalette.title_idle_bottom, hue.mid, 0.2F)};
}

// The rows must follow the order of `Tint`, whose value is the index. The assertion below checks
// their number, not their order.
constexpr std::array kTints = {
    tint_of({kPalette.title_top, kPalette.title_bottom, kPalette.title_text}),  // Yellow
    tint_of({{180, 216, 255}, {110, 174, 240}, {12, 36, 66}}),                  // Blue
    tint_of({{158, 234, 228}, {62, 192, 182}, {6, 46, 44}}),                    // Teal
    tint_of({{184, 236, 160}, {108, 200, 76}, {18, 48, 8}}),                    // Green
    tint_of({{228, 244, 122}, {184, 216, 42}, {38, 46, 4}}),                    // Lime
    tint_of({{255, 200, 138}, {246, 146, 52}, {58, 28, 2}}),                    // Orange
    tint_of({{242, 216, 168}, {212, 168, 96}, {52, 36, 10}}),                   // Sand
    tint_of({{255, 174, 164}, {236, 106, 92}, {64, 12, 6}}),                    // Red
    tint_of({{255, 196, 218}, {240, 134, 174}, {66, 14, 34}}),                  // Pink
    tint_of({{236, 190, 240}, {200, 124, 210}, {52, 12, 58}}),                  // Violet
    tint_of({{208, 200, 255}, {156, 140, 240}, {30, 18, 72}}),                  // Lavender
    tint_of({{192, 244, 212}, {114, 216, 158}, {8, 50, 28}}),                   // Mint
    tint_of({{212, 222, 232}, {154, 174, 194}, {22, 34, 48}}),                  // Slate
};
static_assert(kTints.size() == static_cast<std::size_t>(Tint::Slate) + 1);

constexpr std::array kLaneColors = {Rgb{52, 101, 164}, Rgb{78, 154, 6},  Rgb{196, 106, 0},
                                    Rgb{117, 80, 123}, Rgb{6, 152, 154}, Rgb{164, 0, 0}};

}  // namespace

const TintColors& title_tint(Tint tint)
{
    const auto index = static_cast<std::size_t>(tint);
    return kTints[index < kTints.size() ? index : 0];
}

Rgb lane_color(int lane)
{
    constexpr int kCount = kLaneColors.size();
    // The remainder of a negative lane is negative, so the count is added and the remainder taken
    // again: -1 gives 5, the last colour, and 7 gives 1. The count is an int because an unsigned
    // one would turn -1 into a huge number first.
    return kLaneColors[static_cast<std::size_t>((lane % kCount + kCount) % kCount)];
}

}  // namespace quorvel::theme

/*
 * Washes and underlines the links of one view that matter to navigation, and the passage that a
 * trail leads to. Each layer turns what the app or the pane knows into a GlyphTest; glyph_runs
 * gathers the glyphs in the canvas's band that pass it into runs, and these are painted through
 * canvas.fill, which also notes what was drawn. The washes blend, so where two layers mark one
 * link, the later shows over the earlier.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/history/nav_history.h"
#include "app/hypertext/split_history.h"
#include "app/navigation/link_marks.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "layout/glyph_runs.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme.h"

namespace quorvel::app {
namespace {

struct RunLook {
    Rgba fill{};
    Rgba line{};
    int lines = 0;  ///< Below the run.
};

constexpr RunLook kTrailLook{{230, 160, 30, 70}, {200, 120, 10}, 1};
constexpr RunLook kHoverLook{{40, 110, 220, 45}, {20, 80, 190}, 2};
// Fixed when compiled, as the forward look is: a change to what theme::palette() answers reaches
// the dashes and the pulse, which ask at each draw, but not these two.
constexpr RunLook kPlayingLook{theme::kPalette.title_top.with_alpha(80), theme::kPalette.title_bottom, 2};
constexpr RunLook kForwardLook{theme::kPalette.accent.with_alpha(58), theme::kPalette.accent.with_alpha(220),
                               1};
constexpr double kUnderlineDrop = 3;

std::vector<RunBounds> runs_of(const OverlayCanvas& canvas, const GlyphTest& test)
{
    return glyph_runs(canvas.layout, canvas.band, canvas.extents, test);
}

// Two pixels beyond the run on each side: with origin_x at 0, a run from 100 to 180 gives x 98 and
// width 84. The size is cut to whole pixels apart from the place, so it does not change as the
// view scrolls.
Rect mark_rect(const OverlayCanvas& canvas, const RunBounds& run)
{
    return {canvas.x_of(run.left) - 2, canvas.y_of(run.top) - 2, static_cast<int>(run.right - run.left) + 4,
            static_cast<int>(run.bottom - run.top) + 4};
}

/// Answers the runs that it has marked.
std::vector<RunBounds> mark_runs(const OverlayCanvas& canvas, const RunLook& look, const GlyphTest& test)
{
    std::vector<RunBounds> runs = runs_of(canvas, test);
    for (const RunBounds& run : runs) {
        const Rect rect = mark_rect(canvas, run);
        canvas.fill(rect, look.fill);
        // A look without lines has a height of 0 here, which canvas.fill drops, so the trail's
        // target gets a wash alone.
        canvas.fill({rect.x + 1, canvas.y_of(run.baseline + kUnderlineDrop), rect.w - 2, look.lines},
                    look.line);
    }
    return runs;
}

std::string_view href_at(const Document& doc, NodeId node, std::uint32_t span)
{
    const InlineSpansView spans = doc.get(node).spans;
    return span < spans.size() ? std::string_view(spans[span].href()) : std::string_view();
}

// Refers to `doc` and views `target` without copying either, so both have to outlive the test. An
// empty target would match links without an href, so the callers turn it away first.
GlyphTest links_to(const Document& doc, std::string_view target)
{
    return [&doc, target](const PositionedGlyph& glyph) {
        return glyph.kind == InlineKind::Link && href_at(doc, glyph.node, glyph.span) == target;
    };
}

// Refers to `links`, which has to stay alive and unchanged while the test is in use.
GlyphTest links_among(const std::vector<LinkKey>& links)
{
    return [&links](const PositionedGlyph& glyph) {
        return glyph.kind == InlineKind::Link &&
               std::ranges::find(links, LinkKey{glyph.node, glyph.span}) != links.end();
    };
}

/// Marks that very link if the page still has it, and else every link with its target.
void mark_followed_link(const OverlayCanvas& canvas, const NavLink& link, const RunLook& look)
{
    if (link.target.empty())
        return;
    const std::vector<LinkKey> exact{{link.node, link.span}};
    // The remembered place counts only while its href is still the target; a span that the node
    // does not have answers an empty href, which no target here equals.
    const bool found = href_at(canvas.doc, link.node, link.span) == link.target;
    mark_runs(canvas, look, found ? links_among(exact) : links_to(canvas.doc, link.target));
}

/// A triangle beside a run, with its tip in column `tip_x` and its base to the left (-1) or the right (1).
void draw_edge_arrow(const OverlayCanvas& canvas, const RunBounds& run, int tip_x, int towards_base)
{
    const Rect rect = mark_rect(canvas, run);
    const int middle = rect.y + rect.h / 2;
    // A run 20 pixels high has a rectangle of 24 and so gets 8 columns, 3 pixels tall at the tip
    // and 17 at the base.
    for (int reach = 1; reach <= std::max(4, rect.h / 3); ++reach)
        canvas.fill({tip_x + towards_base * (reach - 1), middle - reach, 1, 2 * reach + 1}, kTrailLook.line);
}

void draw_trail_link(const OverlayCanvas& canvas)
{
    const std::string& href = split_trail_href(canvas.app, canvas.view);
    if (href.empty())
        return;
    const std::vector<RunBounds> runs = mark_runs(canvas, kTrailLook, links_to(canvas.doc, href));
    const int scrollbar = canvas.pane.paged_live || canvas.pane.scrollbar_left ? 0 : kSbW;
    if (!runs.empty())
        draw_edge_arrow(canvas, runs.back(), canvas.area.right() - scrollbar - 4, -1);
}

void draw_open_tab_links(const OverlayCanvas& canvas)
{
    constexpr int kDashPeriod = 4;
    const std::vector<LinkKey>& links = canvas.pane.open_tab_links.links;
    if (links.empty())
        return;
    for (const RunBounds& run : runs_of(canvas, links_among(links))) {
        // One row below the first line of mark_runs, so a link of the trail shows both its own
        // line and the dashes.
        const int y = canvas.y_of(run.baseline + kUnderlineDrop) + 1;
        const int end = canvas.x_of(run.right);
        // The last dash is cut at the run's end: from 10 to 15, the dashes cover columns 10, 11
        // and 14.
        for (int x = canvas.x_of(run.left); x < end; x += kDashPeriod)
            canvas.fill({x, y, std::min(2, end - x), 1}, theme::palette().accent_dark.with_alpha(200));
    }
}

RunLook pulsing_look()
{
    constexpr Ticks kPeriodMs = 1200;
    // Taken from the clock alone, so no state is kept between frames. The alpha is 85 at the start
    // of a period, 130 at 300 ms and 40 at 900 ms, which stays within a byte.
    const double phase = 2 * std::numbers::pi * (now_ticks() % kPeriodMs) / kPeriodMs;
    const Rgba accent = theme::palette().accent;
    return {accent.with_alpha(static_cast<std::uint8_t>(std::sin(phase) * 45 + 85)), accent, 2};
}

}  // namespace

void draw_navigation_marks(const OverlayCanvas& canvas)
{
    App& app = canvas.app;
    // Both updates come before the drawing, which reads the pane's lists of open tab links and
    // playing links.
    update_open_tab_links(app, canvas.view);
    update_playing_links(app, canvas.view);

    draw_trail_link(canvas);
    draw_open_tab_links(canvas);
    if (const std::vector<LinkKey>& playing = canvas.pane.playing_links.links; !playing.empty())
        mark_runs(canvas, kPlayingLook, links_among(playing));
    if (const NavLink* pending = pending_nav_link(app, canvas.view))
        mark_followed_link(canvas, *pending, pulsing_look());
    // The split history is asked only where the view has no forward link of its own, so one of the
    // two is marked at most.
    if (const NavLink* forward = forward_nav_link(app, canvas.view))
        mark_followed_link(canvas, *forward, kForwardLook);
    else if (const std::string& href = split_history_forward_href(app, canvas.view); !href.empty())
        mark_runs(canvas, kForwardLook, links_to(canvas.doc, href));
}

void draw_trail_target(const OverlayCanvas& canvas)
{
    const NodeId target = split_trail_target(canvas.app, canvas.view);
    if (target == kNoNode)
        return;
    // Only glyphs of the target node itself pass, not those of nodes inside it; without any in the
    // band there is no arrow either.
    const std::vector<RunBounds> runs =
        mark_runs(canvas, {.fill = kTrailLook.fill},
                  [target](const PositionedGlyph& glyph) { return glyph.node == target; });
    if (!runs.empty())
        draw_edge_arrow(canvas, runs.front(), canvas.area.x + 3, 1);
}

void draw_hovered_link(const OverlayCanvas& canvas)
{
    const HoverState& hover = canvas.app.hover;
    if (hover.link_view != canvas.view || hover.link_in_footnotes || hover.link_node == kNoNode ||
        hover.link_href.empty())
        return;
    // The offset is compared besides node and span, so glyphs of the same span with another offset
    // stay unmarked.
    mark_runs(canvas, kHoverLook, [&](const PositionedGlyph& glyph) {
        const bool followable = glyph.kind == InlineKind::Link || glyph.kind == InlineKind::Cite ||
                                glyph.kind == InlineKind::FootnoteRef;
        return followable && glyph.node == hover.link_node && glyph.span == hover.link_span &&
               glyph.link == hover.link_offset;
    });
}

}  // namespace quorvel::app

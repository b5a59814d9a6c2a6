#include "app/views/scrolling.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/hypertext/pane_locator.h"
#include "app/input/cursor_and_blink.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/speech/speech_reader.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/side_panels.h"
#include "app/views/view_layout.h"
#include "app/views/view_modes.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/caret_motion.h"
#include "layout/glyph_runs.h"
#include "layout/vertical_motion.h"

namespace quorvel::app {
namespace {

/// Kept between the caret and the edges of its view, and below the last line.
constexpr double kScrollRoom = 40;
constexpr double kPageShare = 0.85;

/// How many bands a caret is looked for in, a block deeper each time, before the whole is laid out.
constexpr int kMostBandSteps = 16;

bool shows_own_line(App& app, Pane& pane, const Caret& caret)
{
    const LayoutResult& layout = pane.layout;
    // A window of pages shows the caret's line where it holds its spread, as the whole pages place it.
    if (pane.paged_live) {
        const std::optional<double> y = caret_doc_y(app, pane, caret);
        return y && holds_spreads_around(pane, spread_at(pane, *y));
    }
    const CaretScreenPos pos = caret_screen_pos(layout, caret, 0, 1);
    return pos.valid && Band{layout.band_top, layout.band_bottom}.holds(pos.y);
}

/// The y of a caret, after whatever layout it takes to know that exactly.
std::optional<double> locate_caret(App& app, Pane& pane, Caret caret)
{
    if (pane.layout_buf != pane.buffer || pane.facts.stamp != doc_of(app, pane).stamp()) {
        layout_panes(app);
        // The rest of the frame's layout step is still to be done.
        app.relayout = true;
    }
    // A first screen places nothing below its band, not even in runs, so a caret there would be found only
    // by a layout of the whole; the view is laid out as the next frame would lay it out first.
    if (pane.layout.rough)
        finish_first_screens(app);
    if (pane.layout.partial && !shows_own_line(app, pane, caret)) {
        // A layout that leaves the caret's line out still says where it is, or its block: the band there
        // shows it in a long document at the cost of one view. Where only a long block around it is placed,
        // such as a section, the band at its top places the blocks within it, and so on down to the caret's
        // own; only a caret not found that way takes a layout of the whole.
        // The band reaches further than the view moves to show the caret, or the move asks for the band
        // where the view goes, so the view's own layout is wanted again only after a layout of the whole,
        // which is no band.
        std::optional<double> tried;
        bool settled = false;
        for (int step = 0; step < kMostBandSteps && pane.layout.partial && !shows_own_line(app, pane, caret);
             ++step) {
            const std::optional<double> y = caret_doc_y(app, pane, caret);
            if (!y)
                break;
            // A long cell whose lines a band broke only down to below it, or a row of a long table whose
            // height it left to a later frame, says no more than where its lines were left: a band with every
            // row settled breaks the rest and says where the caret's line lies, setting in glyphs only the
            // band's, where a layout of the whole would set every line.
            if (pane.layout.rows_left_out && !settled) {
                lay_out_settled_band_at(app, pane, *y, caret);
                settled = true;
                continue;
            }
            if (y == tried)
                break;
            lay_out_band_at(app, pane, *y);
            tried = y;
        }
        if (pane.layout.partial && !pane.paged_live && !shows_own_line(app, pane, caret)) {
            force_full_pane_layout(app, pane);
            app.relayout = true;
        }
    }
    // Pages that a width step estimated below the spreads in sight find a caret there once they are measured.
    if (pane.paged_live && pane.layout.settles_later && !caret_doc_y(app, pane, caret)) {
        force_full_pane_layout(app, pane);
        app.relayout = true;
    }
    return caret_doc_y(app, pane, caret);
}

/// A paged view goes to the spread that holds `y`; any other scrolls to `offset`.
void move_view(App& app, Pane& pane, double y, double offset)
{
    if (pane.paged_live) {
        page_goto_spread(app, pane, spread_at(pane, std::max(0.0, y)));
        return;
    }
    offset = std::clamp(offset, 0.0, pane_max_scroll(app, pane));
    if (offset != pane.scroll_y) {
        pane.scroll_y = offset;
        pane.anchor.valid = false;
    }
    ensure_virtual_layout(app, pane);
}

double block_top(App& app, Pane& pane, double caret_y)
{
    const Document& doc = doc_of(app, pane);
    const NodeId node = pane.sel.active.node;
    for (const std::optional<LayoutBox>& box :
         {block_box(pane.layout, node), block_box(pane.layout, enclosing_section(doc, node)),
          enclosing_block_box(doc, pane.layout, node)})
        if (box)
            return box->y;
    return std::max(0.0, caret_y - static_cast<double>(body_font(app, pane).size()));
}

void finish_caret_move(App& app, Pane& pane)
{
    pane.sel.anchor = pane.sel.active;
    scroll_caret_into_view(app, pane);
    reset_blink(app);
}

void jump_to_top(App& app, Pane& pane)
{
    if (pane.focus_section)
        set_pane_cut(app, pane, kNoNode);
    if (app.relayout)
        layout_panes(app);
    move_to_document_start(doc_of(app, pane), pane.sel.active);
    pane.sel.anchor = pane.sel.active;
    move_view(app, pane, 0, 0);
}

NodeId outline_target(const Document& doc, const OutlineEntry& row)
{
    if (doc.has(row.node) && is_text_node_kind(doc.get(row.node).kind))
        return row.node;
    const NodeId text = first_text_node(doc, row.section);
    return text != kNoNode ? text : row.section;
}

void jump_to_row(App& app, Pane& pane, OutlineEntry row)
{
    Document& doc = doc_of(app, pane);
    const NodeId target = outline_target(doc, row);
    if (!doc.has(target))
        return;
    if (pane.focus_section)
        set_pane_cut(app, pane, row.section != kNoNode ? row.section : enclosing_section(doc, target));
    expand_ancestors_for_node(app, target);
    if (app.relayout)
        layout_panes(app);
    Caret caret{target};
    ensure_valid_caret(doc, caret);
    pane.sel = selection_at(caret);
    scroll_caret_to_top(app, pane);
    reset_blink(app);
}

}  // namespace

double pane_max_scroll(App& app, const Pane& pane)
{
    if (pane.paged_live) {
        const auto pages = static_cast<int>(pane.pages.map().pages.size());
        return pages == 0 ? 0 : spread_scroll(pane, (pages - 1) / std::max(1, pane.pages.spread_columns));
    }
    const auto height = static_cast<double>(pane.view_h);
    double room = pane.sheet.is_sheet ? 0 : kScrollRoom;
    // The last sentence, too, is spoken in the middle of the view.
    if (room > 0 && is_view_slot(app.speech.view) && &app.panes[app.speech.view] == &pane &&
        speech_following(app))
        room = std::max(room, height / 2);
    return std::max(0.0, pane.layout.height - height + room);
}

void lay_out_caret_line(App& app, Pane& pane)
{
    locate_caret(app, pane, pane.sel.active);
}

void scroll_caret_into_view(App& app, Pane& pane, const Caret& caret)
{
    const std::optional<double> y = locate_caret(app, pane, caret);
    if (!y)
        return;
    const double highest = *y - kScrollRoom;
    const double lowest = *y - (usable_view_h(pane) - kScrollRoom);
    move_view(app, pane, *y, std::min(std::max(pane.scroll_y, lowest), highest));
}

void scroll_caret_into_view(App& app, Pane& pane)
{
    scroll_caret_into_view(app, pane, pane.sel.active);
}

void scroll_caret_to_center(App& app, Pane& pane, const Caret& caret)
{
    constexpr double kBaselineToMiddle = 0.35;
    const std::optional<double> y = locate_caret(app, pane, caret);
    if (!y)
        return;
    const double middle = *y - kBaselineToMiddle * static_cast<double>(body_font(app, pane).size());
    const double offset = middle - usable_view_h(pane) / 2;
    if (pane.paged_live || std::abs(offset - pane.scroll_y) >= 1)
        move_view(app, pane, *y, offset);
}

void scroll_caret_to_top(App& app, Pane& pane)
{
    constexpr double kTopGap = 8;
    const std::optional<double> y = locate_caret(app, pane, pane.sel.active);
    if (!y)
        return;
    // Pages are cut on lines, and a block's box starts where its first line stood before: a heading kept
    // with what follows it, or a line that did not fit at the foot of a page, begins the next page while the
    // box stays behind. The caret's line is on the page that shows the block.
    if (pane.paged_live)
        return move_view(app, pane, *y, *y);
    double top = block_top(app, pane, *y);
    // In a long block it is the caret's line that must show.
    if (*y - top > usable_view_h(pane) / 2)
        top = *y - 2 * static_cast<double>(body_font(app, pane).size());
    move_view(app, pane, top, top - kTopGap);
}

double page_step_scroll(App& app, const Pane& pane, bool up)
{
    const double step = kPageShare * static_cast<double>(pane.view_h);
    return std::max(std::min(pane.scroll_y + (up ? -step : step), pane_max_scroll(app, pane)), 0.0);
}

std::optional<double> page_ahead_scroll(App& app, const Pane& pane)
{
    const double now = std::round(std::min(pane.scroll_y, pane_max_scroll(app, pane)));
    for (const bool up : {false, true})
        if (const double next = std::round(page_step_scroll(app, pane, up)); next != now)
            return next;
    return std::nullopt;
}

void nav_page(App& app, bool up)
{
    Pane& pane = focused_pane(app);
    if (pane.paged_live) {
        page_turn(app, pane, up ? -1 : 1);
        return;
    }
    const double step = kPageShare * static_cast<double>(pane.view_h);
    const double offset = pane.scroll_y + (up ? -step : step);
    move_view(app, pane, offset, offset);
}

void nav_move_block(App& app, bool prev)
{
    Pane& pane = focused_pane(app);
    (prev ? move_to_end_of_prev_node : move_to_next_node)(doc_of(app, pane), pane.sel.active);
    finish_caret_move(app, pane);
}

void nav_move_line(App& app, bool up)
{
    Pane& pane = focused_pane(app);
    lay_out_caret_line(app, pane);
    if ((up ? move_up : move_down)(doc_of(app, pane), pane.layout, pane.sel.active, pane.goal_x))
        finish_caret_move(app, pane);
    else
        nav_move_block(app, up);
}

void nav_header(App& app, bool prev)
{
    refresh_outline(app);
    if (app.outline.empty())
        return;
    app.outline_sel =
        std::clamp(app.outline_sel + (prev ? -1 : 1), 0, static_cast<int>(app.outline.size()) - 1);
    Pane& pane = focused_pane(app);
    pane.sel.active = {app.outline[app.outline_sel].node};
    finish_caret_move(app, pane);
}

void jump_outline_sel(App& app)
{
    if (app.outline_sel < 0 || app.outline_sel >= std::ssize(app.outline))
        return;
    const OutlineEntry& row = app.outline[app.outline_sel];
    if (row.top)
        jump_to_top(app, focused_pane(app));
    else
        jump_to_row(app, focused_pane(app), row);
}

bool scroll_diff_overview(App& app, int x, int y)
{
    const Rect track = tile_diff_track_rect(app);
    if (track.w <= 1 || track.h <= 1 || !track.contains(x, y))
        return false;
    const double share = app.tile_axis == TileAxis::Rows
                             ? static_cast<double>(x - track.x) / static_cast<double>(track.w)
                             : static_cast<double>(y - track.y) / static_cast<double>(track.h);
    for (int tile : {kMainView, kSplitView}) {
        Pane& pane = app.panes[tile];
        const double offset = share * pane.layout.height - static_cast<double>(pane.view_h) / 2;
        move_view(app, pane, offset, offset);
    }
    return true;
}

void reveal_chrome(App& app, Pane& pane, NodeId node)
{
    if (pane_reader(app, pane) && self_or_ancestor(doc_of(app, pane), node, NodeKind::Chrome) != kNoNode)
        set_reader(app, pane, false);
}

void reveal_hit(App& app, Pane& pane, NodeId node)
{
    const bool was_reader = pane_reader(app, pane);
    reveal_chrome(app, pane, node);
    if (reveal_folds(app, pane, node) || was_reader != pane_reader(app, pane))
        force_full_pane_layout(app, pane);
}

}  // namespace quorvel::app

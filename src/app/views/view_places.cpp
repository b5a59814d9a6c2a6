#include "app/views/view_places.h"

#include <algorithm>
#include <optional>

#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_layout_internal.h"
#include "app/views/view_slots.h"
#include "layout/glyph_runs.h"

namespace quorvel::app {
namespace {

constexpr int kMaxAnchorAttempts = 4;

/// Where the anchor's line now lies, and how far below the top of the view it is to stand.
struct AnchorSpot {
    double y = 0;
    double offset = 0;
};

std::optional<AnchorSpot> anchor_spot(App& app, Pane& pane, const ViewAnchor& anchor)
{
    // A view that has grown shorter still shows the line.
    const double lowest = usable_view_h(pane) - static_cast<double>(body_font(app, pane).height());
    if (const std::optional<double> y = caret_doc_y(app, pane, anchor.caret))
        return AnchorSpot{*y, std::min(anchor.offset, std::max(0.0, lowest))};
    // What was read is hidden now, as page chrome is in reader mode: the nearest block left comes to the top.
    const Document& doc = doc_of(app, pane);
    if (const std::optional<LayoutBox> block = pane.paged_live
                                                   ? paged_nearest_shown_block(doc, pane, anchor.caret.node)
                                                   : nearest_shown_block(doc, pane.layout, anchor.caret.node))
        return AnchorSpot{block->y, 0};
    return std::nullopt;
}

/// The scroll offset that puts a line at a height in the view. A block stepped over adds its height in
/// another order than one laid out, and so may stand a few billionths of a pixel elsewhere: a view that comes
/// as near to its end stands at it.
double scroll_to_spot(App& app, const Pane& pane, const AnchorSpot& spot)
{
    constexpr double kSliver = 1e-6;
    const double max_scroll = pane_max_scroll(app, pane);
    const double scroll = std::clamp(spot.y - spot.offset, 0.0, max_scroll);
    return max_scroll - scroll < kSliver ? max_scroll : scroll;
}

bool same_place(const ViewAnchor& a, const ViewAnchor& b)
{
    return a.valid && b.valid && a.buffer == b.buffer && a.caret == b.caret;
}

/// The caret's anchor while its line is on the spread shown.
ViewAnchor caret_on_spread(App& app, Pane& pane)
{
    const Caret caret = pane.sel.active;
    if (const std::optional<double> y = caret_doc_y(app, pane, caret);
        y && spread_showing(pane, caret, *y) == nearest_spread(pane))
        return {pane.buffer, caret, *y - pane.scroll_y, true};
    return {};
}

/// The anchor of the text at the top. Pages cut anew begin elsewhere, and what one page showed may then
/// lie on two: in pages it is the caret while it is on the spread shown, for the reader or what moved the
/// view put it there (a match found, a link's target, a click), else what the spread opens with, text or a
/// picture: the point at the spread's top edge lies as near to the last line of the spread before. On the
/// last spread that is the last of the pages, so that the last page stays the last however the pages are cut
/// again, with what was written there.
ViewAnchor top_anchor(App& app, Pane& pane)
{
    if (pane.paged_live && pane.layout_buf == pane.buffer) {
        if (const ViewAnchor caret = caret_on_spread(app, pane); caret.valid)
            return caret;
        if (const std::optional<PagePlace> place =
                nearest_spread(pane) + 1 >= spread_count(pane) ? last_shown(pane) : spread_opening(pane))
            return {pane.buffer, place->caret, place->y - pane.scroll_y, true};
    }
    return view_anchor_at(app, pane, 0, 0);
}

}  // namespace

void restore_anchor(App& app, Pane& pane, const ViewAnchor& anchor)
{
    for (int attempt = 0; attempt < kMaxAnchorAttempts; ++attempt) {
        const std::optional<AnchorSpot> spot = anchor_spot(app, pane, anchor);
        if (!spot)
            return;
        if (pane.paged_live) {
            // A window of pages is placed again around the spread, without laying anything out.
            pane.scroll_y = spread_scroll(pane, spread_showing(pane, anchor.caret, spot->y));
            hold_spreads_around(pane, nearest_spread(pane));
            return;
        }
        pane.scroll_y = scroll_to_spot(app, pane, *spot);
        if (!leaves_band(pane, 0))
            return;
        layout_view(app, pane);
    }
}

void note_landing(App& app, Pane& pane)
{
    KeptPlace& place = pane.kept_place;
    if (place.landed || !same_place(place.anchor, pane.anchor))
        return;
    place.landed = true;
    place.scroll_y = pane.scroll_y;
    place.sel = pane.sel;
    place.stamp = doc_of(app, pane).stamp();
}

bool back_to_kept_place(App& app, Pane& pane)
{
    if (pane.anchor.valid || !at_kept_place(app, pane))
        return false;
    pane.anchor = pane.kept_place.anchor;
    return true;
}

bool at_kept_place(App& app, const Pane& pane)
{
    const KeptPlace& place = pane.kept_place;
    return place.landed && place.anchor.valid && place.anchor.buffer == pane.buffer &&
           pane.layout_buf == pane.buffer && place.scroll_y == pane.scroll_y && place.sel == pane.sel &&
           place.stamp == doc_of(app, pane).stamp();
}

void keep_view(App& app, Pane& pane)
{
    if (!pane.anchor.valid)
        pane.anchor = text_at_top(app, pane);
}

ViewAnchor text_at_top(App& app, Pane& pane)
{
    return pane.scroll_y > 0 ? top_anchor(app, pane) : ViewAnchor{};
}

void keep_views(App& app)
{
    for (int view : live_views(app))
        keep_view_through_change(app, app.panes[view]);
}

void keep_other_views(App& app, BufferId buffer)
{
    for (const int view : live_views(app))
        if (view != app.focus && app.panes[view].buffer == buffer)
            keep_view(app, app.panes[view]);
}

void keep_views_afresh(App& app)
{
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        keep_view(app, pane);
        pane.kept_place = {.anchor = pane.anchor};
    }
}

void keep_view_through_change(App& app, Pane& pane)
{
    if (!pane.anchor.valid)
        pane.anchor = place_to_keep(app, pane);
    pane.kept_place = {.anchor = pane.anchor};
}

ViewAnchor place_to_keep(App& app, Pane& pane)
{
    // Taken again from the text at the top, the place would creep a line at each change: the line that holds
    // it at one width or zoom begins before it at another.
    return at_kept_place(app, pane) ? pane.kept_place.anchor : text_at_top(app, pane);
}

ViewAnchor place_in_sight(App& app, Pane& pane)
{
    if (pane.layout_buf != pane.buffer)
        return {};
    const Caret caret = pane.sel.active;
    if (const std::optional<double> y = caret_doc_y(app, pane, caret);
        y && *y >= pane.scroll_y && *y < pane.scroll_y + static_cast<double>(pane.view_h))
        return {pane.buffer, caret, *y - pane.scroll_y, true};
    return text_at_top(app, pane);
}

ViewAnchor view_anchor_at(App& app, Pane& pane, double x, double y)
{
    if (pane.layout_buf != pane.buffer)
        return {};
    const std::optional<Caret> caret = nearest_caret(pane.layout, x, y + pane.scroll_y);
    const std::optional<double> caret_y = caret ? caret_doc_y(app, pane, *caret) : std::nullopt;
    if (!caret_y)
        return {};
    return {pane.buffer, *caret, *caret_y - pane.scroll_y, true};
}

std::optional<double> caret_doc_y(App& app, Pane& pane, const Caret& caret)
{
    const auto height = static_cast<double>(body_font(app, pane).size());
    if (pane.paged_live)
        return paged_caret_y(doc_of(app, pane), pane, caret, height);
    if (const CaretScreenPos pos = caret_screen_pos(pane.layout, caret, 0, height); pos.valid)
        return pos.y;
    if (const std::optional<LayoutBox> box = enclosing_block_box(doc_of(app, pane), pane.layout, caret.node))
        return box->y;
    return std::nullopt;
}

}  // namespace quorvel::app

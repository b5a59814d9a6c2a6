#include "app/views/reading_places.h"

#include <algorithm>
#include <optional>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "hypertext/selector_resolution.h"
#include "hypertext/text_selector.h"

namespace quorvel::app {
namespace {

/// Enough blocks that one of them is likely to be left as it was, and few enough to quote quickly.
constexpr std::size_t kMostBlocks = 6;

bool holds_text(const Document& doc, NodeId id)
{
    return doc.has(id) &&
           std::ranges::any_of(doc.get(id).spans, [](const InlineSpan& span) { return !span.text.empty(); });
}

/// The blocks with text of their own whose first lines the view shows, from the top down.
std::vector<NodeId> blocks_in_sight(const Document& doc, const Pane& pane)
{
    const double top = pane.scroll_y;
    const double bottom = top + usable_view_h(pane);
    std::vector<LayoutBox> seen;
    for (const LayoutBox& box : pane.layout.boxes)
        if (box.y < bottom && box.y + box.h > top && holds_text(doc, box.node))
            seen.push_back(box);
    std::ranges::stable_sort(seen, {}, &LayoutBox::y);
    std::vector<NodeId> blocks;
    for (const LayoutBox& box : seen)
        if (std::ranges::find(blocks, box.node) == blocks.end())
            blocks.push_back(box.node);
    return blocks;
}

/// What to quote at the top of a view: the exact place there, then the whole of each block that begins in
/// sight, which is found again however the text around it has changed. Each with the offset of its first
/// line. A block that begins above the view counts only by the place at the top.
std::vector<std::pair<Selection, double>> places_in_sight(App& app, Pane& pane)
{
    std::vector<std::pair<Selection, double>> places;
    if (pane.layout_buf != pane.buffer)
        return places;
    if (const ViewAnchor top = view_anchor_at(app, pane, 0, 0); top.valid)
        places.emplace_back(selection_at(top.caret), top.offset);
    const Document& doc = doc_of(app, pane);
    for (const NodeId block : blocks_in_sight(doc, pane)) {
        const Selection text = node_range(doc, block);
        const std::optional<double> y = caret_doc_y(app, pane, text.anchor);
        if (y && *y >= pane.scroll_y && places.size() <= kMostBlocks)
            places.emplace_back(text, *y - pane.scroll_y);
    }
    return places;
}

ReadingPlace reading_place(App& app, int view)
{
    Pane& pane = app.panes[view];
    const Document& doc = doc_of(app, pane);
    const Caret caret = pane.sel.active;
    ReadingPlace place{.view = view,
                       .buffer = pane.buffer,
                       .caret_span = caret.span,
                       .caret_offset = caret.offset,
                       .scroll_y = pane.scroll_y};
    const std::vector<std::pair<Selection, double>> sights =
        pane.scroll_y > 0 ? places_in_sight(app, pane) : std::vector<std::pair<Selection, double>>{};
    // One reading of the document quotes them all.
    std::vector<Selection> quoted{selection_at(caret), node_range(doc, caret.node)};
    for (const auto& [text, offset] : sights)
        quoted.push_back(text);
    const std::vector<PlacedSelector> quotes = placed_text_selectors(doc, kNoNode, quoted);
    place.caret = quotes[0];
    place.caret_block = quotes[1];
    for (std::size_t index = 0; index < sights.size(); ++index)
        place.landmarks.push_back({quotes[index + 2], sights[index].second});
    return place;
}

/// The caret's own text, else the same place in its block, else the top of the view, else the start.
Caret caret_found(const ReadingPlace& place, std::span<const std::optional<Selection>> found,
                  const ViewAnchor& top)
{
    if (found[0])
        return found[0]->anchor;
    if (found[1])
        return {found[1]->anchor.node, place.caret_span, place.caret_offset};
    return top.valid ? top.caret : Caret{};
}

void return_to(App& app, const ReadingPlace& place)
{
    Pane& pane = app.panes[place.view];
    Document& doc = doc_of(app, pane);
    std::vector<PlacedSelector> quotes{place.caret, place.caret_block};
    for (const Landmark& landmark : place.landmarks)
        quotes.push_back(landmark.text);
    const std::vector<std::optional<Selection>> found = resolve_texts_near(doc, kNoNode, quotes);

    // Layout begins at the same distance from the top: the nearest place there is when no word is left.
    pane.scroll_y = place.scroll_y;
    pane.anchor.valid = false;
    const auto first_landmark = found.begin() + 2;
    if (const auto seen = std::find_if(first_landmark, found.end(), [](const auto& text) { return text; });
        seen != found.end()) {
        const double offset = place.landmarks[static_cast<std::size_t>(seen - first_landmark)].offset;
        pane.anchor = {pane.buffer, (*seen)->anchor, offset, true};
    }
    // The old caret names a node of the old document, which may be any other here.
    Caret caret = caret_found(place, found, pane.anchor);
    ensure_valid_caret(doc, caret);
    pane.sel = selection_at(caret);
}

}  // namespace

std::vector<ReadingPlace> note_reading_places(App& app, BufferId buffer)
{
    std::vector<ReadingPlace> places;
    for (const int view : live_views(app))
        if (app.panes[view].buffer == buffer)
            places.push_back(reading_place(app, view));
    return places;
}

void return_to_reading_places(App& app, std::span<const ReadingPlace> places)
{
    for (const ReadingPlace& place : places)
        if (view_live(app, place.view) && app.panes[place.view].buffer == place.buffer)
            return_to(app, place);
    app.relayout = true;
}

}  // namespace quorvel::app

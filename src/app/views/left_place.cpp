#include "app/views/left_place.h"

#include <algorithm>
#include <string_view>

#include "app/hypertext/view_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/pane.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "foundation/checksums.h"
#include "foundation/hash_mix.h"

namespace quorvel::app {
namespace {

/// Tells the text of a node from that of any other, so that a page read again is known to hold the node
/// that was left under the same id.
std::uint64_t text_print(const Document& doc, NodeId id)
{
    if (!doc.has(id))
        return 0;
    const NodeView node = doc.get(id);
    auto print = static_cast<std::size_t>(node.kind);
    for (const InlineSpan& span : node.spans)
        mix_hash(print, fnv1a_hash(std::string_view(span.text)));
    return print | 1;
}

/// A tile keeps the places of a few pages: those it is likely to come back to.
constexpr std::size_t kMostTilePlaces = 16;

}  // namespace

LeftPlace leave_place(App& app, Pane& pane, double scroll)
{
    // Taken as a view that stays in sight takes it when its size changes.
    const ViewAnchor place = place_to_keep(app, pane);
    return {.caret = place.caret,
            .offset = place.offset,
            .scroll = scroll,
            .text = place.valid ? text_print(doc_of(app, pane), place.caret.node) : 0};
}

void return_to_left_place(App& app, Pane& pane, const LeftPlace& left, double scroll)
{
    const bool there = left.text != 0 && left.scroll == scroll &&
                       left.text == text_print(doc_of(app, pane), left.caret.node);
    pane.anchor = there ? ViewAnchor{pane.buffer, left.caret, left.offset, true} : ViewAnchor{};
    // The next change of size or zoom keeps this place again, not the line that this width or zoom puts
    // at the top.
    pane.kept_place = {.anchor = pane.anchor};
}

void keep_tile_place(App& app, int view)
{
    if (!is_tile_slot(view))
        return;
    Pane& pane = app.panes[view];
    std::erase_if(pane.tile_places, [&](const TileLeftPlace& place) { return place.buffer == pane.buffer; });
    if (!find_buf(app, pane.buffer))
        return;
    if (pane.tile_places.size() >= kMostTilePlaces)
        pane.tile_places.erase(pane.tile_places.begin());
    const double scroll = std::max(pane.scroll_y, 0.0);
    pane.tile_places.push_back({.buffer = pane.buffer,
                                .address = pane_address(app, pane),
                                .selection = pane.sel,
                                .scroll = scroll,
                                .left = leave_place(app, pane, scroll)});
}

std::optional<TileLeftPlace> take_tile_place(App& app, int view)
{
    if (!is_tile_slot(view))
        return std::nullopt;
    Pane& pane = app.panes[view];
    const auto kept = std::ranges::find(pane.tile_places, pane.buffer, &TileLeftPlace::buffer);
    if (kept == pane.tile_places.end())
        return std::nullopt;
    TileLeftPlace place = std::move(*kept);
    pane.tile_places.erase(kept);
    if (place.address != pane_address(app, pane))
        return std::nullopt;
    return place;
}

}  // namespace quorvel::app

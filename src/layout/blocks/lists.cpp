#include <algorithm>
#include <string>
#include <string_view>

#include "layout/blocks/blocks.h"
#include "layout/blocks/list_columns.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr char32_t kOpenArrow = U'▾';
constexpr char32_t kFoldedArrow = U'▸';

/// An arrow that follows a marker keeps clear of the strip in which a click ticks a task box.
constexpr double kTaskBoxStrip = 26;

/// Where an item's text begins when its marker would leave too little room.
constexpr double kNarrowItemIndent = 16;

ListSlot list_slot(Pass& pass, const NodeView& item)
{
    if (item.parent == kNoNode)
        return {item.level, false};
    const auto [entry, is_new] = pass.memo.list_slots.try_emplace(item.parent);
    if (!is_new)
        return entry->second;
    // The view's hints keep each list's slot from one layout to the next, having been told of every node
    // that changed since.
    HeightHints* kept = pass.request.height_hints;
    entry->second = kept && kept->follows(pass.doc) ? kept->list_slots().of(pass.doc, item.parent)
                                                    : ListSlots::tally(pass.doc, item.parent);
    return entry->second;
}

/// The task box or number of an item; empty when it has neither.
std::string own_marker(const NodeView& item)
{
    if (item.label() == kDoneTask)
        return "☑";
    if (item.label() == kOpenTask)
        return "☐";
    return item.level > 0 ? std::to_string(item.level) + "." : "";
}

double marker_column_width(const Pass& pass, const NodeView& item, ListSlot slot)
{
    const double indent = pass.indent(BlockRole::ListItem);
    if (item.level <= 0)
        return indent;
    const Font& font = pass.font(FontRole::regular);
    const std::size_t digits = std::to_string(std::max(item.level, slot.number)).size();
    return std::max<double>(indent, digits * font.glyph('0').advance_px() + font.glyph('.').advance_px() +
                                        font.glyph(' ').advance_px());
}

/// Sets an item's marker and fold arrow, and answers the width that they take.
double place_item_marker(Pass& pass, const NodeView& item, bool folded, double x, double top)
{
    const Font& font = pass.font(FontRole::regular);
    const auto place = [&](std::string_view text, InlineKind colored_as, double at) {
        const MarkerStyle style{.font = FontRole::regular,
                                .color = pass.color(BlockRole::ListItem, colored_as)};
        return place_marker(pass, text, style, at, top + font.ascender());
    };
    const auto add_fold_marker = [&](double left, double right) {
        pass.out->fold_markers.push_back(
            {item.id, left, top, right - left, static_cast<double>(font.height())});
    };
    const ListSlot slot = list_slot(pass, item);
    const bool foldable = list_item_foldable(pass.doc, item.id);
    const std::string arrow = utf8_encode(folded ? kFoldedArrow : kOpenArrow);
    const double width = marker_column_width(pass, item, slot);
    if (foldable && !slot.mixed) {
        place(arrow, InlineKind::Link, x);
        add_fold_marker(x, x + width);
        return width;
    }

    const std::string marker = own_marker(item);
    const double marker_end = place(marker.empty() ? "•" : marker, InlineKind::Text, x);
    if (!slot.mixed)
        return width;
    const double space = font.glyph(' ').advance_px();
    const double arrow_x = x + std::max({kTaskBoxStrip, marker_end - x + space, width});
    const double end = arrow_x +
                       std::max(font.glyph(kOpenArrow).advance_px(), font.glyph(kFoldedArrow).advance_px()) +
                       space;
    if (foldable) {
        place(arrow, InlineKind::Link, arrow_x);
        add_fold_marker(item.label().empty() ? x : arrow_x - space / 2, end);
    }
    return end - x;
}

std::string hidden_items_cue(const Document& doc, NodeId item)
{
    const std::uint32_t count = list_item_descendants(doc, item);
    return "… " + std::to_string(count) + (count == 1 ? " item" : " items");
}

/// An item whose text lies in its child blocks begins with the first of them, on the marker's line.
bool needs_own_line(const Document& doc, const NodeView& item)
{
    return !item.spans.empty() || item.children.empty() ||
           doc.get(item.children.front()).kind == NodeKind::List;
}

/// Where the blocks of an item stand: beside its marker while that leaves room to read them, else closer to
/// it, or at last under it, so that items nested deeper than the column is wide still show their text.
Column inner_column(const Pass& pass, Column room, Column marked)
{
    const double least = least_nested_width(pass);
    if (marked.width >= least)
        return marked;
    const Column closer = room.indented(kNarrowItemIndent);
    return closer.width >= least ? closer : room;
}

}  // namespace

double layout_list(Pass& pass, const NodeView& node, Column column, double y)
{
    y += pass.space_before(BlockRole::List);
    const int count = list_column_count(pass, node, column, y);
    y = count > 1 ? layout_list_columns(pass, node, count, column, y)
                  : layout_children_sequential(pass, node.children, column, y);
    return y + pass.space_after(BlockRole::List);
}

double layout_list_item(Pass& pass, const NodeView& node, Column column, double y)
{
    const double top = y + pass.space_before(BlockRole::ListItem);
    const Column room = pass.beside_left_floats(column, top);
    const bool folded = list_item_folded(pass.doc, node.id, pass.request.folds);
    const Column marked = room.indented(place_item_marker(pass, node, folded, room.x, top));
    const Column text = wide_enough_or(marked, room.indented(kNarrowItemIndent));
    if (folded) {
        y = layout_cued_text(pass, node, BlockRole::ListItem, {hidden_items_cue(pass.doc, node.id), node.id},
                             text, top);
    } else {
        const Column inner = inner_column(pass, room, marked);
        // Blocks that stand under the marker begin below it.
        const double below_marker =
            inner.x == room.x ? static_cast<double>(pass.font(FontRole::regular).height()) : 0;
        y = needs_own_line(pass.doc, node) ? layout_role_text(pass, node, BlockRole::ListItem, text, top)
                                           : top + below_marker;
        y = layout_children_sequential(pass, node.children, inner, y);
    }
    return pass.add_box(node.id, room, top, y + pass.space_after(BlockRole::ListItem));
}

double layout_entry_list(Pass& pass, const NodeView& node, Column column, double y)
{
    const double bottom = layout_children_sequential(pass, node.children, column, y);
    return pass.add_box(node.id, column, y, bottom + pass.space_after(BlockRole::List));
}

double layout_definition(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Definition;
    const double top = y + pass.space_before(role);
    const Column text = wide_enough_or(column.indented(pass.indent(role)), column.indented(kNarrowIndent));
    y = layout_text_and_children(pass, node, role, text, top);
    return pass.add_box(node.id, column, top, y + pass.space_after(role));
}

double layout_reference(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::BibliographyEntry;
    const double bottom =
        layout_role_text(pass, node, role, column.indented(pass.indent(role)), y + pass.space_before(role));
    return pass.add_box(node.id, column, y, bottom + pass.space_after(role));
}

}  // namespace quorvel::flow

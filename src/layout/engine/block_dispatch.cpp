#include "layout/engine/block_dispatch.h"

#include <algorithm>

#include "layout/blocks/blocks.h"
#include "layout/page_chrome.h"
#include "layout/text/paragraph.h"
#include "style/style_sheet_reader.h"

namespace quorvel::flow {
namespace {

constexpr int kMaxDepth = 256;

/// The number of the style that a variant makes of the one in force; that one's own if it has no such
/// variant.
std::uint32_t variant_number(Pass& pass, std::string_view name)
{
    const std::uint32_t outer = pass.scope.style_number;
    const auto [entry, is_new] = pass.memo.variant_numbers.try_emplace({outer, name}, outer);
    if (is_new) {
        DocStyle varied = pass.style();
        if (apply_style_variant(varied, name)) {
            pass.variants.push_back(std::move(varied));
            entry->second = static_cast<std::uint32_t>(pass.variants.size());
        }
    }
    return entry->second;
}

void enter_style(Pass& pass, const Node& node)
{
    Scope& scope = pass.scope;
    if (!node.style().empty())
        scope.style_number = variant_number(pass, node.style());
    if (scope.style_number == 0)
        return;
    scope.style = &pass.variants[scope.style_number - 1];
    pass.out->node_styles[node.id] = scope.style_number;
}

float layout_group(Pass& pass, const Node& node, Column column, float y)
{
    return pass.add_box(node.id, column, y, layout_children_sequential(pass, node.children, column, y));
}

float layout_chrome(Pass& pass, const Node& node, Column column, float y)
{
    if (pass.request.hide_chrome || (pass.request.chrome_in_panel && margin_chrome(pass.doc, node)))
        return y;
    return layout_group(pass, node, column, y);
}

float layout_spaced_text(Pass& pass, const Node& node, BlockRole role, Column column, float y)
{
    const float top = y + pass.space_before(role);
    y = layout_role_text(pass, node, role, column, top);
    return pass.add_box(node.id, column, top, y + pass.space_after(role));
}

float layout_by_kind(Pass& pass, const Node& node, Column column, float y, Neighbours neighbours)
{
    using enum NodeKind;
    switch (node.kind) {
    case Doc: return layout_root(pass, node, column, y);
    case NumberedHeading: return layout_numbered_heading(pass, node, column, y, neighbours);
    case Heading: return layout_heading(pass, node, column, y, neighbours);
    case Article:
    case Section: return layout_section(pass, node, column, y);
    case Paragraph: return layout_prose(pass, node, column, y);
    case List: return layout_list(pass, node, column, y);
    case ListItem: return layout_list_item(pass, node, column, y);
    case Image: return layout_image(pass, node, column, y);
    case Stretch: return layout_stretch(pass, node, column, y);
    case Columns: return layout_columns(pass, node, column, y);
    case NodeKind::Column:
    case Summary: return layout_children_sequential(pass, node.children, column, y);
    case Quote: return layout_quote(pass, node, column, y);
    case Rule: return layout_rule(pass, node, column, y);
    case Include: return layout_include(pass, node, column, y);
    case CodeBlock: return layout_code_block(pass, node, column, y, neighbours);
    case Note: return layout_note(pass, node, column, y);
    case DefList:
    case Biblio: return layout_entry_list(pass, node, column, y);
    case Term: return layout_spaced_text(pass, node, BlockRole::Term, column, y);
    case Def: return layout_definition(pass, node, column, y);
    case Figure: return layout_figure(pass, node, column, y);
    case Caption: return layout_caption(pass, node, column, y);
    case Ref: return layout_reference(pass, node, column, y);
    case Table: return layout_table(pass, node, column, y);
    case Row: return layout_stray_row(pass, node, column, y);
    case Cell: return layout_cell(pass, node, column, y);
    case Thread: return layout_thread(pass, node, column, y);
    case Message: return layout_message(pass, node, column, y);
    case Footnote: return layout_footnote(pass, node, column, y);
    case Collection: return layout_collection(pass, node, column, y);
    case Chrome: return layout_chrome(pass, node, column, y);
    case Aside:
    case Infobox: return layout_aside(pass, node, column, y);
    case Page: return layout_page(pass, node, column, y);
    case Metadata: return layout_metadata(pass, node, column, y);
    case Properties: return layout_group(pass, node, column, y);
    case Property: return layout_property(pass, node, column, y);
    case Name: return layout_spaced_text(pass, node, BlockRole::PropertyName, column, y);
    case Value: return layout_spaced_text(pass, node, BlockRole::PropertyValue, column, y);
    }
    return y;
}

bool clears_floats(const Node& node)
{
    using enum NodeKind;
    switch (node.kind) {
    case Image:
    case Figure:
    case Table: return node.float_side().empty();
    case Article:
    case Columns:
    case Rule:
    case Include:
    case CodeBlock:
    case Thread:
    case Collection:
    case Properties:
    case Property: return true;
    default: return false;
    }
}

Neighbours neighbours_of(const Document& doc, std::span<const NodeId> ids, std::size_t index)
{
    // The index before the first wraps around, and so lies outside like the one after the last.
    const auto is = [&](std::size_t at, NodeKind kind) {
        return at < ids.size() && doc.get(ids[at]).kind == kind;
    };
    const bool joins = doc.plain_lines && is(index, NodeKind::CodeBlock);
    return {.metadata_follows = is(index + 1, NodeKind::Metadata),
            .code_before = joins && is(index - 1, NodeKind::CodeBlock),
            .code_after = joins && is(index + 1, NodeKind::CodeBlock)};
}

std::uint8_t as_bits(Neighbours neighbours)
{
    return neighbours.metadata_follows | neighbours.code_before << 1 | neighbours.code_after << 2;
}

/// The box that a block has just recorded; for a kind that records none, all that it took.
LayoutBox own_box(std::span<const LayoutBox> added, const LayoutBox& whole)
{
    const auto own = std::find_if(added.rbegin(), added.rend(),
                                  [&](const LayoutBox& box) { return box.node == whole.node; });
    return own != added.rend() ? *own : whole;
}

/// Steps over a block if its hint says that it is out of sight; else lays it out and renews the hint.
float skip_or_lay_out(Pass& pass, NodeId id, Column column, float y, Neighbours neighbours)
{
    HeightHints::Hint& hint = (*pass.request.height_hints)[id];
    std::vector<LayoutBox>& boxes = pass.out->boxes;
    if (hint.advance >= 1 && hint.width == column.width && hint.neighbours == as_bits(neighbours)) {
        const auto bottom = static_cast<float>(y + hint.advance);
        if (!pass.in_band(y, bottom)) {
            boxes.push_back({id, column.x + hint.box_x, y + hint.box_y, hint.box_w, hint.box_h});
            pass.out->stepped_over.push_back(id);
            pass.out->partial = true;
            return bottom;
        }
    }

    const std::size_t first_box = boxes.size();
    const std::size_t unsettled = pass.unsettled;
    const float bottom = layout_node(pass, id, column, y, neighbours);
    hint = {};
    if (pass.unsettled == unsettled && !pass.floats.any_below(bottom)) {
        const LayoutBox box = own_box(added_since(boxes, first_box), box_between(id, column, y, bottom));
        hint = {.advance = static_cast<double>(bottom) - y,
                .width = column.width,
                .box_x = box.x - column.x,
                .box_y = box.y - y,
                .box_w = box.w,
                .box_h = box.h,
                .neighbours = as_bits(neighbours),
                .measurement = HeightHints::next_measurement()};
    }
    return bottom;
}

}  // namespace

float layout_node(Pass& pass, NodeId id, Column column, float y, Neighbours neighbours)
{
    if (!pass.doc.has(id) || pass.scope.depth >= kMaxDepth)
        return y;
    const Node& node = pass.doc.get(id);
    const ScopeGuard guard(pass);
    ++pass.scope.depth;
    pass.scope.in_cut |= id == pass.request.cut;
    enter_style(pass, node);
    return layout_by_kind(pass, node, column, y, neighbours);
}

float layout_children_sequential(Pass& pass, std::span<const NodeId> ids, Column column, float y)
{
    const bool hinted = pass.request.height_hints && !pass.scope.measuring;
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const NodeId id = ids[index];
        if (!pass.doc.has(id))
            continue;
        if (pass.floats.any_below(y) && clears_floats(pass.doc.get(id)))
            y = pass.floats.clear(column, y);
        const Neighbours neighbours = neighbours_of(pass.doc, ids, index);
        // Beside a float, the height of a block depends on where it stands.
        y = hinted && !pass.floats.any_below(y) ? skip_or_lay_out(pass, id, column, y, neighbours)
                                                : layout_node(pass, id, column, y, neighbours);
    }
    return y;
}

float layout_each(Pass& pass, std::span<const NodeId> ids, Column column, float y)
{
    for (NodeId id : ids)
        y = layout_node(pass, id, column, y);
    return y;
}

}  // namespace quorvel::flow

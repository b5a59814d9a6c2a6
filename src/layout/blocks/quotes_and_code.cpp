/*
 * Lays out quotes, notes, rules and code blocks. Each of the four functions places its content
 * below the given y, records its bar, line or background in a list of `pass.out`, and returns what
 * `add_box` gives for the block. Quotes and notes share one path for their text beside a bar,
 * while code blocks also look at their neighbours, so that adjoining ones can share one
 * background.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "layout/blocks/blocks.h"
#include "layout/text/code_colors.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr double kRuleThickness = 2;

double layout_beside_bar(Pass& pass, const NodeView& node, BlockRole role, Column column, double y)
{
    const Column text =
        wide_enough_or(column.indented(kBarWidth + pass.indent(role)), column.indented(kNarrowIndent));
    return layout_text_and_children(pass, node, role, text, y);
}

bool continues(const LayoutBox& above, const LayoutBox& below)
{
    // The sides must match exactly; only the seam between the two may be off, by up to
    // `kHalfPixel` either way.
    return above.x == below.x && above.w == below.w && std::abs(above.y + above.h - below.y) <= kHalfPixel;
}

void add_code_box(BoxList& boxes, const LayoutBox& box, bool may_join)
{
    // A joined box keeps the node id and top of the first block: one at y 10 with height 20,
    // followed by one at y 30 with height 15, becomes 30 + 15 - 10 = 35 high.
    if (may_join && !boxes.empty() && continues(boxes.back(), box))
        boxes.back().h = box.y + box.h - boxes.back().y;
    else
        boxes.push_back(box);
}

}  // namespace

double layout_quote(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::BlockQuote;
    const double top = y + pass.space_before(role);
    column = pass.beside_left_floats(column, top);
    y = layout_beside_bar(pass, node, role, column, top);
    pass.out->quote_bars.push_back(box_between(node.id, {column.x, kBarWidth}, top, y));
    return pass.add_box(node.id, column, top, y + pass.space_after(role));
}

double layout_note(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Note;
    const double top = y + pass.space_before(role);
    column = pass.beside_left_floats(column, top);
    // Here the space after is added before the bar is recorded, so a note's bar runs through it,
    // where a quote's bar stops at the text.
    y = layout_beside_bar(pass, node, role, column, top) + pass.space_after(role);
    pass.out->note_bars.push_back(box_between(node.id, {column.x, kBarWidth}, top, y));
    return pass.add_box(node.id, column, top, y);
}

double layout_rule(Pass& pass, const NodeView& node, Column column, double y)
{
    const double top = y + pass.space_before(BlockRole::Rule);
    pass.out->rules.push_back({node.id, column.x, top, column.width, kRuleThickness});
    return pass.add_box(node.id, column, y, top + kRuleThickness + pass.space_after(BlockRole::Rule));
}

double layout_code_block(Pass& pass, const NodeView& node, Column column, double y, Neighbours neighbours)
{
    constexpr BlockRole role = BlockRole::CodeBlock;
    const double top = neighbours.code_before ? y : y + pass.space_before(role);
    // Taken before the text is laid out, so that only this block's glyphs are coloured.
    const std::size_t first_glyph = pass.out->glyphs.size();
    y = layout_role_text(pass, node, role, wide_enough_or(column.inset(pass.indent(role)), column), top);
    if (!node.src().empty())
        highlight_code_glyphs(pass, node, added_since(pass.out->glyphs, first_glyph));

    // The clamp at 0 keeps tight line spacing from pulling the bottom up into the text.
    if (neighbours.code_after)
        y += pass.font(FontRole::regular).height() * std::max(pass.settings.line_spacing - kClosingGap, 0.0);
    add_code_box(pass.out->code_boxes, box_between(node.id, column, top, y), neighbours.code_before);
    // With code below, no space is added, so the next block starts at this y and `continues` finds
    // the boxes touching.
    return pass.add_box(node.id, column, top, neighbours.code_after ? y : y + pass.space_after(role));
}

}  // namespace quorvel::flow

/*
 * Places asides and infoboxes in a page margin, as a float beside the text, or in the flow as a
 * block of their own. These are tried in that order as far as the style allows, each falling back
 * to the next when there is too little room. All three lay out the content first and record the
 * box afterwards, because the height is known only then. The margin columns are shared by the
 * whole pass: each aside placed in one moves its bottom down for the next.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "layout/blocks/blocks.h"
#include "layout/text/font_roles.h"
#include "style/style_sheet_reader.h"

namespace quorvel::flow {
namespace {

constexpr double kDefaultFloatEm = 16;
constexpr double kDefaultMarginBoxEm = 14;
constexpr double kMinMarginColumnEm = 8;
constexpr double kMarginGutterEm = 1.25;
constexpr double kOuterGapEm = 0.5;
constexpr double kMinBoxTextWidth = 20;
constexpr double kMarginRuleWidth = 2;

BlockRole role_of(const NodeView& aside)
{
    return aside.kind == NodeKind::Infobox ? BlockRole::Infobox : BlockRole::Aside;
}

// A side named by the aside itself wins over the one in its style.
FloatSide side_of(const NodeView& aside, const BlockStyle& style)
{
    const FloatSide own = side_named(aside.src());
    return own != FloatSide::None ? own : style.side;
}

// A width below one pixel counts as not set. With an em of 20, a default of 16 em then gives 320.
double asked_width(const Pass& pass, const BlockStyle& style, double default_em)
{
    const double width = pass.px(style.width);
    return width < 1 ? default_em * pass.em() : width;
}

/// The style of an aside under all the variants from the root down to it.
BlockStyle effective_style(const Pass& pass, const NodeView& aside)
{
    std::vector<std::string_view> variants;
    // The climb collects the aside's own variant first and the root's last.
    for (NodeId id = aside.id; pass.doc.has(id); id = pass.doc.get(id).parent) {
        if (const SharedString& name = pass.doc.get(id).style(); !name.empty())
            variants.push_back(name);
    }
    if (variants.empty())
        return pass.base_style.of(role_of(aside));
    // The variants are applied to a copy in reverse order, from the root down, so that the one
    // nearest to the aside has the last word.
    DocStyle style = pass.base_style;
    std::for_each(variants.rbegin(), variants.rend(),
                  [&](std::string_view name) { apply_style_variant(style, name); });
    return style.of(role_of(aside));
}

/// Makes each margin column as wide as the widest aside of its side asks, if there is room.
MarginColumns setup_margins(const Pass& pass)
{
    double left = 0;
    double right = 0;
    for (const NodeView node : pass.doc.nodes) {
        // An aside without a parent is not in the tree, so it must not widen a column.
        if ((node.kind != NodeKind::Aside && node.kind != NodeKind::Infobox) || node.parent == kNoNode)
            continue;
        const BlockStyle style = effective_style(pass, node);
        const FloatSide side = side_of(node, style);
        if (style.placement != Placement::Margin || side == FloatSide::None)
            continue;
        double& widest = side == FloatSide::Left ? left : right;
        widest = std::max(widest, asked_width(pass, style, kDefaultMarginBoxEm));
    }

    const double gutter = kMarginGutterEm * pass.em();
    // With an em of 16, a least margin of 24 and a gutter of 20, a margin of 300 leaves room for
    // 256, so a box that asks for 224 gets it. A margin of 160 leaves 116, below the least width
    // of 128, and gives 0.
    const auto fit = [&](double asked, double margin) {
        const double room = margin - std::max(kOuterGapEm * pass.em(), pass.settings.min_margin) - gutter;
        return room >= kMinMarginColumnEm * pass.em() ? std::min(asked, room) : 0;
    };
    const Column text = pass.text_column;
    left = fit(left, text.x);
    right = fit(right, pass.request.width - text.right());
    // A width of 0 stands for no column on that side. The left column is placed from its right
    // edge, so that the gutter between it and the text is the same whatever its width.
    return {.left = {{text.x - gutter - left, left}}, .right = {{text.right() + gutter, right}}};
}

MarginColumn& margin_column(Pass& pass, FloatSide side)
{
    // The columns are measured once, when the first aside asks for them. Measuring again would
    // lose the bottoms reached so far, and later boxes would cover earlier ones.
    if (!pass.margins)
        pass.margins = setup_margins(pass);
    return side == FloatSide::Left ? pass.margins->left : pass.margins->right;
}

/// An aside whose content is being laid out, and whose background is to go beneath that content's.
class AsideBox {
public:
    // The number of fills is noted here, so the box has to be constructed before its content is
    // laid out.
    AsideBox(Pass& pass, const NodeView& node, Column column, double top)
        : pass_(pass), node_(node), role_(role_of(node)), column_(column), top_(top),
          first_fill_(pass.out->role_fills.size())
    {
    }

    double padding() const { return pass_.indent(role_); }

    double layout_content(double min_width)
    {
        const ScopeGuard guard(pass_);
        pass_.scope.small_text = is_small_role(pass_.style(role_).font);
        pass_.scope.container = role_;
        Column text = column_.inset(padding());
        // In a very narrow column the text keeps its least width and may reach past the column's
        // edge.
        text.width = std::max(text.width, min_width);
        return layout_children_sequential(pass_, node_.children, text, top_ + padding());
    }

    /// Records the background, the outline and the box.
    void close(double bottom)
    {
        const RoleBox box = role_box(box_between(node_.id, column_, top_, bottom), role_);
        std::vector<RoleBox>& fills = pass_.out->role_fills;
        // If 5 fills were there at the start and the content added 2, the background goes in at
        // index 5 and the content's move to 6 and 7. Appended instead, it would be painted over
        // them.
        if (pass_.style(role_).background.a != 0)
            fills.insert(fills.begin() + first_fill_, box);
        if (pass_.style(role_).border.a != 0)
            pass_.out->role_frames.push_back(box);
        // The box is recorded even when neither a background nor an outline is drawn.
        pass_.add_box(node_.id, column_, top_, bottom);
    }

    /// The same, but a border without a background is only a rule on the edge that faces the text.
    void close_in_margin(double bottom, FloatSide side)
    {
        const BlockStyle& style = pass_.style(role_);
        if (style.background.a != 0 || style.border.a == 0)
            return close(bottom);
        // The rule grows with the scale but does not get thinner than 2.
        const double width = std::max(pass_.scaled(kMarginRuleWidth), kMarginRuleWidth);
        // A left column faces the text with its right edge: at x 10 and 200 wide, a rule of 2
        // begins at 208. A right column has the rule at its own x.
        const Column rule{side == FloatSide::Left ? column_.right() - width : column_.x, width};
        pass_.out->role_rules.push_back(role_box(box_between(node_.id, rule, top_, bottom), role_));
        pass_.add_box(node_.id, column_, top_, bottom);
    }

private:
    Pass& pass_;
    NodeView node_;
    BlockRole role_;
    Column column_;
    double top_;
    std::size_t first_fill_;
};

bool layout_margin_box(Pass& pass, const NodeView& node, FloatSide side, double y)
{
    MarginColumn& margin = margin_column(pass, side);
    if (margin.column.width <= 0)
        return false;
    // The box begins level with its place in the text unless the previous one in this column
    // reaches further: with a bottom of 340 and a wanted top of 308, it begins at 340.
    const double top = std::max(margin.bottom, y + pass.space_before(role_of(node)));
    const ScopeGuard guard(pass);
    pass.scope.in_margin = true;
    AsideBox box(pass, node, margin.column, top);
    double bottom = box.layout_content(kMinBoxTextWidth);
    // The space after a last paragraph would add to the padding below it, so it is taken off, but
    // by no more than the height of the box.
    if (!node.children.empty() && pass.doc.get(node.children.back()).kind == NodeKind::Paragraph)
        bottom -= std::min(pass.space_after(BlockRole::Paragraph), bottom - top);
    bottom += box.padding();
    box.close_in_margin(bottom, side);
    margin.bottom = bottom + pass.space_after(role_of(node));
    ++pass.unsettled;
    return true;
}

bool try_float(Pass& pass, const NodeView& node, FloatSide side, Column column, double y)
{
    const BlockRole role = role_of(node);
    const double width =
        std::min(asked_width(pass, pass.style(role), kDefaultFloatEm), max_float_width(column));
    // Too narrow a float, or too little text left beside it, sends the aside into the flow
    // instead.
    if (width < kMinFloatEm * pass.em() || !leaves_room_for_text(column, width, pass.em()))
        return false;
    const Column own = float_column(column, side, width);
    const double top = pass.floats.free_top(own, y + pass.space_before(role));
    AsideBox box(pass, node, own, top);
    const double bottom = box.layout_content(kMinBoxTextWidth) + box.padding() / 2;
    box.close(bottom);
    // The float is added once its bottom is known, together with the space after it.
    pass.floats.add(side, own, top, bottom + pass.space_after(role), pass.em());
    return true;
}

bool try_beside_text(Pass& pass, const NodeView& node, Column column, double y)
{
    const BlockStyle& style = pass.style(role_of(node));
    const FloatSide side = side_of(node, style);
    // An aside within a margin box stays in the flow of that box and is neither floated nor sent
    // to the margin again.
    if (style.placement == Placement::Flow || side == FloatSide::None || pass.scope.in_margin)
        return false;
    // A cell is measured away from its place, where the margin would count as part of its width.
    const bool to_margin = style.placement == Placement::Margin && pass.scope.table_depth == 0;
    // An aside that is meant for the margin but finds no column there, or stands in a table cell,
    // is tried as a float.
    return (to_margin && layout_margin_box(pass, node, side, y)) || try_float(pass, node, side, column, y);
}

}  // namespace

double layout_aside(Pass& pass, const NodeView& node, Column column, double y)
{
    // An aside beside the text takes no height in the flow, so the next block begins at the same
    // y.
    if (try_beside_text(pass, node, column, y))
        return y;
    // In the flow, the box begins below the floats in its column, so that it does not run into
    // them.
    AsideBox box(pass, node, column, pass.floats.clear(column, y) + pass.space_before(role_of(node)));
    const double bottom = box.layout_content(kMinTextWidth) + box.padding();
    box.close(bottom);
    return bottom + pass.space_after(role_of(node));
}

}  // namespace quorvel::flow

#include "typeset/math/math_layout.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/huge_pages.h"
#include "foundation/utf8.h"
#include "typeset/code_point_range.h"
#include "typeset/math/math_setter.h"
#include "typeset/math/tex_parser.h"

namespace quorvel::math {
namespace {

using Kind = MathNode::Kind;

/// The total heights of `\big` to `\Bigg`.
constexpr std::array kSizes = {1.2f, 1.8f, 2.4f, 3.0f};

constexpr float kMissingGlyphWidth = 0.5f;
constexpr float kBlankWidth = 0.25f;

constexpr CodePointRange kLargeOperators[] = {
    {0x220F, 0x2211}, {0x222B, 0x2233}, {0x22C0, 0x22C3}, {0x2A00, 0x2A06}, {0x2A0C}};

/// The space between two atoms: a row for the left one's class, a column for the right one's. 'T' is a
/// thin space; 't', 'm' and 'k' are a thin, a medium and a thick one that the script styles leave out.
constexpr std::string_view kSpacing[] = {
    ".Tmk...t",  // Ord
    "TT.k...t",  // Op
    "mm..m..m",  // Bin
    "kk..k..k",  // Rel
    "........",  // Open
    ".Tmk...t",  // Close
    "tt.ttttt",  // Punct
    "tTmkt.tt",  // Inner
};

float spacing(MathClass left, MathClass right, Style style)
{
    switch (kSpacing[static_cast<std::size_t>(left)][static_cast<std::size_t>(right)]) {
    case 'T': return kThinSpace;
    case 't': return style.is_script() ? 0 : kThinSpace;
    case 'm': return style.is_script() ? 0 : kMediumSpace;
    case 'k': return style.is_script() ? 0 : kThickSpace;
    default: return 0;
    }
}

bool is_spaced(const MathNode& node)
{
    const bool is_empty_list = node.kind == Kind::List && node.children.empty();
    return is_empty_list ? node.counts_as_atom : node.kind != Kind::Space;
}

bool can_be_left_operand(MathClass cls)
{
    return cls == MathClass::Ord || cls == MathClass::Close || cls == MathClass::Inner;
}

bool can_be_right_operand(MathClass cls)
{
    return cls != MathClass::Rel && cls != MathClass::Close && cls != MathClass::Punct;
}

/// The class a spaced node is spaced by, between the class that the one before was spaced by and the class
/// of the one after: a binary operator that lacks an operand becomes ordinary.
MathClass spacing_class(MathClass cls, std::optional<MathClass> before, std::optional<MathClass> after)
{
    const bool has_operands = before && can_be_left_operand(*before) && after && can_be_right_operand(*after);
    return cls == MathClass::Bin && !has_operands ? MathClass::Ord : cls;
}

}  // namespace

void Box::put(const Box& child, float x, float y)
{
    put_into(*this, child, x, y);
}

void Box::append(const Box& child)
{
    const float pen = width;
    put(child, pen, 0);
    width = pen + child.width;
}

void Box::add_rule(float x, float y, float length, float thickness)
{
    const MathItem rule{.kind = MathItem::Kind::Rule, .width = length, .height = thickness};
    put({.width = length, .height = thickness, .items = {rule}}, x, y);
}

void Box::centre_on(float y)
{
    const float rise = y - (height - depth) / 2;
    for (MathItem& item : items)
        item.y += rise;
    height += rise;
    depth -= rise;
}

Box Layout::node(const MathNode& node, Style style) const
{
    work_.count();
    switch (node.kind) {
    case Kind::Atom: return atom(node, style);
    case Kind::Text:
        return word(node.text, node.variant == MathVariant::None ? MathVariant::Upright : node.variant,
                    style);
    case Kind::List: return list(node.children, style);
    case Kind::Fraction: return fraction(node, {node.style.value_or(style.level), style.cramped});
    case Kind::Radical: return radical(node, style);
    case Kind::Scripts: return script(node, style);
    case Kind::Fenced: return fenced(node, style);
    case Kind::Accent: return accent(node, style);
    case Kind::Line: return line(node, style);
    case Kind::OverUnder: return node.stretchy ? labelled_arrow(node, style) : over_under(node, style);
    case Kind::Matrix: return matrix(node, style);
    case Kind::Space: return {.width = node.space * scale(style)};
    case Kind::Style: return child(node, 0, node.style ? Style{*node.style} : style);
    case Kind::Phantom: return phantom(node, style);
    case Kind::Negation: return negation(node, style);
    }
    return {};
}

float Layout::scale(Style style) const
{
    switch (style.level) {
    case MathStyle::Script: return constants_.script_percent_scale_down;
    case MathStyle::ScriptScript: return constants_.script_script_percent_scale_down;
    default: return 1;
    }
}

Box Layout::child(const MathNode& parent, std::size_t index, Style style) const
{
    return index < parent.children.size() ? node(parent.children[index], style) : Box{};
}

Box Layout::atom(const MathNode& node, Style style) const
{
    if (!node.text.empty())
        return word(node.text, MathVariant::Upright, style);
    if (node.big >= 1 && node.big <= std::ssize(kSizes))
        return delimiter(node.cp, kSizes[static_cast<std::size_t>(node.big - 1)], {MathStyle::Text});

    Box plain = character(node.cp, node.variant, style);
    if (plain.is_glyph && node.cls == MathClass::Op && in_ranges(node.cp, kLargeOperators)) {
        Box large =
            delimiter(node.cp, style.is_display() ? constants_.display_operator_min_height : 0, style);
        large.is_glyph = false;
        return large;
    }
    return plain;
}

Box Layout::word(std::string_view text, MathVariant variant, Style style) const
{
    Box box;
    for (const char32_t cp : utf8_code_points(text))
        box.append(cp == U' ' ? Box{.width = kBlankWidth * scale(style)} : character(cp, variant, style));
    return box;
}

template <typename Into>
Box Layout::set_in_row(std::span<const MathNode> nodes, Style style, Into& into) const
{
    std::optional<MathClass> last;
    Box set;
    std::size_t start = 0;
    for (std::size_t at = 1; at < nodes.size(); ++at)
        if (is_spaced(nodes[at])) {
            set_run(nodes.subspan(start, at - start), last, nodes[at].cls, style, into);
            start = at;
        }
    if (start < nodes.size())
        set = set_run(nodes.subspan(start), last, std::nullopt, style, into);
    return set;
}

template <typename Into>
Box Layout::set_run(std::span<const MathNode> run, std::optional<MathClass>& last,
                    std::optional<MathClass> next, Style style, Into& into) const
{
    Box set;
    for (const MathNode& item : run) {
        if (is_spaced(item)) {
            const MathClass cls = spacing_class(item.cls, last, next);
            if (last)
                into.width += scale(style) * spacing(*last, cls, style);
            last = cls;
        }
        set = node(item, style);
        const float pen = into.width;
        put_into(into, set, pen, 0);
        into.width = pen + set.width;
    }
    return set;
}

void RowSetter::take(MathNode node)
{
    if (is_spaced(node) && !held_.empty()) {
        layout_.set_run(std::span<const MathNode>(held_), last_, node.cls, style_, row_);
        held_.clear();
    }
    held_.push_back(std::move(node));
}

KeptRow RowSetter::finish()
{
    layout_.work_.count();
    layout_.set_run(std::span<const MathNode>(held_), last_, std::nullopt, style_, row_);
    held_ = {};
    row_.items.shrink_to_fit();
    return std::move(row_);
}

Box Layout::list(std::span<const MathNode> nodes, Style style) const
{
    Box box;
    // A long row, as a formula of megabytes is, sets about an item a node: room for them at once spares the
    // copies of a growing vector, whose last would hold them twice over.
    constexpr std::size_t kRoomFrom = 4096;
    if (nodes.size() >= kRoomFrom)
        box.items.reserve(nodes.size());
    const Box last = set_in_row(nodes, style, box);
    box.italic = last.italic;
    if (nodes.size() == 1)
        box.top_accent = last.top_accent;
    return box;
}

KeptRow Layout::row(const MathNode& list, Style style) const
{
    work_.count();
    KeptRow row;
    set_in_row(list.children, style, row);
    row.items.shrink_to_fit();
    return row;
}

Box Layout::phantom(const MathNode& node, Style style) const
{
    Box box = child(node, 0, style);
    box.items.clear();
    if (!node.keeps_width)
        box.width = 0;
    if (!node.keeps_height)
        box.height = box.depth = 0;
    return box;
}

Box Layout::character(char32_t cp, MathVariant variant, Style style) const
{
    for (const char32_t form : {math_alphabet(cp, variant), cp})
        if (const GlyphId glyph = face_.glyph(form); glyph != 0)
            return glyph_box(glyph, style);
    return {.width = kMissingGlyphWidth * scale(style)};
}

Box Layout::glyph_box(GlyphId glyph, Style style) const
{
    const float k = scale(style);
    const MathGlyph metrics = face_.metrics(glyph);
    Box box{.width = k * metrics.advance,
            .height = std::max(k * metrics.ascent, 0.0f),
            .depth = std::max(k * metrics.depth, 0.0f),
            .italic = k * metrics.italic,
            .is_glyph = true,
            .items = {{.glyph = glyph, .size = k}}};
    if (metrics.top_accent >= 0.0f)
        box.top_accent = k * *metrics.top_accent;
    return box;
}

}  // namespace quorvel::math

namespace quorvel {

namespace {

/// The box that a formula's items are kept in, with the runs that a drawing passes over.
MathBox kept_box(const math::Box& box, const MathFace& face)
{
    std::vector<MathItemRun> runs = math_item_runs(box.items, face);
    std::vector<MathItemRun> groups = math_run_groups(runs);
    return {box.width, box.height, box.depth, MathItems(box.items), true, std::move(runs), std::move(groups)};
}

/// The same of a row set straight into kept items.
MathBox kept_row_box(math::KeptRow row, const MathFace& face)
{
    MathBox kept{.width = row.width, .height = row.height, .depth = row.depth, .items = std::move(row.items)};
    kept.ok = true;
    kept.runs = math_item_runs(kept.items, face);
    kept.run_groups = math_run_groups(kept.runs);
    return kept;
}

}  // namespace

MathBox layout_math(const MathNode& root, const MathFace& face, bool display, const MathWorkCheck& check)
{
    return kept_box(math::Layout(face, check).node(root, {display ? MathStyle::Display : MathStyle::Text}),
                    face);
}

MathBox layout_math(MathNode&& root, const MathFace& face, bool display, const MathWorkCheck& check)
{
    const math::Layout layout(face, check);
    const math::Style style{display ? MathStyle::Display : MathStyle::Text};
    // The tree of a long formula was a great many small blocks, whose pages go back before the items are
    // packed.
    constexpr std::size_t kManyItems = 64 * 1024;
    if (root.kind == MathNode::Kind::List && root.children.size() >= kManyItems) {
        // A long row, as a formula of megabytes mostly is, is set straight into the items it keeps.
        math::KeptRow row = layout.row(root, style);
        root = MathNode();
        return_free_pages();
        return kept_row_box(std::move(row), face);
    }
    const math::Box box = layout.node(root, style);
    root = MathNode();
    if (box.items.size() >= kManyItems)
        return_free_pages();
    return kept_box(box, face);
}

ReadFormula read_and_set_math(std::string_view source, const MathFace& face, bool display,
                              const MathWorkCheck& check)
{
    // A source shorter than this is read whole, which costs less a node.
    constexpr std::size_t kLongSource = 64 * 1024;
    if (source.size() < kLongSource || !reads_as_row(source)) {
        MathParse parse = parse_math(source, check);
        // What a bound left out would leave a matrix or a group empty, which would look as if it were so.
        if (!parse.notice.empty())
            return {.notice = std::move(parse.notice)};
        if (!parse.error.empty() && parse.root.children.empty())
            return {};
        return {.box = layout_math(std::move(parse.root), face, display, check)};
    }
    const math::Layout layout(face, check);
    math::RowSetter row(layout, {display ? MathStyle::Display : MathStyle::Text});
    bool any = false;
    const MathParse parse = parse_math_row(
        source,
        [&](MathNode&& node) {
            any = true;
            row.take(std::move(node));
        },
        check);
    if (!parse.notice.empty())
        return {.notice = parse.notice};
    if (!parse.error.empty() && !any)
        return {};
    math::KeptRow kept = row.finish();
    return_free_pages();
    return {.box = kept_row_box(std::move(kept), face)};
}

}  // namespace quorvel

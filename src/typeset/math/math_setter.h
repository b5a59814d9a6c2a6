#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "typeset/math/math_layout.h"

// What the files of the math layout share.

namespace quorvel::math {

/// One of TeX's eight styles. A cramped one, used below a bar, raises its superscripts less.
struct Style {
    MathStyle level = MathStyle::Text;
    bool cramped = false;

    bool is_display() const { return level == MathStyle::Display; }
    bool is_script() const { return level >= MathStyle::Script; }

    Style as_cramped() const { return {level, true}; }
    Style superscript() const { return {is_script() ? MathStyle::ScriptScript : MathStyle::Script, cramped}; }
    Style subscript() const { return superscript().as_cramped(); }
    Style numerator() const { return is_display() ? Style{MathStyle::Text, cramped} : superscript(); }
    Style denominator() const { return numerator().as_cramped(); }
};

/// A part of a formula that has been set.
struct Box {
    float width = 0;
    float height = 0;
    float depth = 0;
    float italic = 0;
    std::optional<float> top_accent;
    bool is_glyph = false;  ///< It is one glyph of the font, on which scripts sit by the font's rules alone.
    std::vector<MathItem> items;

    float total_height() const { return height + depth; }

    /// Adds the child with its origin at (x, y), and grows to hold it.
    void put(const Box& child, float x, float y);

    /// Adds the child on the baseline at the right edge, which a child of negative width moves back.
    void append(const Box& child);

    /// Adds the child centred within the present width, with its baseline at `y`.
    void put_centred(const Box& child, float y) { put(child, (width - child.width) / 2, y); }

    /// Adds a rule from the left edge `x` and the bottom edge `y`, and grows to hold it.
    void add_rule(float x, float y, float length, float thickness);

    /// Moves the contents up or down until their middle lies at `y`.
    void centre_on(float y);
};

/// Adds the items of `child` to `into`, with its origin at (x, y), and grows `into` to hold it: a `Box`, or
/// the kept items of a long row.
template <typename Into>
void put_into(Into& into, const Box& child, float x, float y)
{
    for (MathItem item : child.items) {
        item.x += x;
        item.y += y;
        into.items.push_back(item);
    }
    into.width = std::max(into.width, x + child.width);
    into.height = std::max(into.height, y + child.height);
    into.depth = std::max(into.depth, child.depth - y);
}

/// A row set straight into the items that a box keeps, a third of the room of a `Box`'s: a formula of
/// megabytes is one long row, which never stands whole in its wider form beside its tree.
struct KeptRow {
    float width = 0;
    float height = 0;
    float depth = 0;
    MathItems items;
};

/// Sets the nodes of a formula in one font.
class Layout {
public:
    Layout(const MathFace& face, const MathWorkCheck& check)
        : face_(face), constants_(face.constants()), work_(check)
    {
    }

    Box node(const MathNode& node, Style style) const;
    /// The same of a node that is a list, set as a row of kept items.
    KeptRow row(const MathNode& list, Style style) const;

private:
    friend class RowSetter;

    /// The size of a style's glyphs, by which all of the font's lengths are multiplied.
    float scale(Style style) const;
    float axis_height(Style style) const { return scale(style) * constants_.axis_height; }

    /// A child of the node; an empty box when there is no such child.
    Box child(const MathNode& node, std::size_t index, Style style) const;

    Box atom(const MathNode& node, Style style) const;
    Box word(std::string_view text, MathVariant variant, Style style) const;
    Box list(std::span<const MathNode> nodes, Style style) const;
    /// Sets the nodes in a row, each at the right edge of those before it with the space between their
    /// classes, into a `Box` or a `KeptRow`; answers the last one's box.
    template <typename Into>
    Box set_in_row(std::span<const MathNode> nodes, Style style, Into& into) const;
    /// Sets a run of a row: a node spaced by its class and the unspaced ones after it, or the unspaced ones
    /// before the first spaced node. `last` is the class of the spaced node set before, which the run's
    /// moves on; `next` that of the one after the run, if any, without which a binary operator lacks its
    /// right operand. Answers the last node's box.
    template <typename Into>
    Box set_run(std::span<const MathNode> run, std::optional<MathClass>& last, std::optional<MathClass> next,
                Style style, Into& into) const;
    Box phantom(const MathNode& node, Style style) const;
    Box character(char32_t cp, MathVariant variant, Style style) const;
    Box glyph_box(GlyphId glyph, Style style) const;

    Box fraction(const MathNode& node, Style style) const;
    Box fenced(const MathNode& node, Style style) const;
    Box line(const MathNode& node, Style style) const;
    Box radical(const MathNode& node, Style style) const;
    Box accent(const MathNode& node, Style style) const;
    Box negation(const MathNode& node, Style style) const;
    Box matrix(const MathNode& node, Style style) const;

    Box script(const MathNode& node, Style style) const;
    Box over_under(const MathNode& node, Style style) const;
    Box labelled_arrow(const MathNode& node, Style style) const;

    /// The character grown to at least `size` along an axis, as far as the font allows.
    Box stretch(char32_t cp, float size, StretchAxis axis, Style style) const;

    /// The character grown to a total height of `size`, and centred on the math axis.
    Box delimiter(char32_t cp, float size, Style style) const;

    const MathFace& face_;
    const MathConstants& constants_;
    mutable MathWorkCount work_;
};

/// A row set into kept items as its nodes come, as `Layout::row` sets them: each node is held only until the
/// next node spaced by its class comes, which decides whether a binary operator before it has its operands.
class RowSetter {
public:
    RowSetter(const Layout& layout, Style style) : layout_(layout), style_(style) {}

    void take(MathNode node);
    /// Sets what is held, and answers the row.
    KeptRow finish();

private:
    const Layout& layout_;
    Style style_;
    KeptRow row_;
    std::vector<MathNode> held_;
    std::optional<MathClass> last_;
};

}  // namespace quorvel::math

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "layout/paginator.h"

// The first half of `paginate`: where the pages begin and end.

namespace quorvel {

/// A band that should not be cut: a line, of text or of a block without, a picture or a formula.
struct Atom {
    double top = 0;
    double bottom = 0;
    bool heading = false;
    bool picture = false;
    bool break_before = false;

    bool crosses(double y) const { return top < y - kHalfPixel && bottom > y + kHalfPixel; }
};

/// What is drawn across a page but not kept whole by the breaks: a rule, a table's border. A page may end
/// across one, but the next never begins below it to skip the blank space above its first atom, which
/// would leave the mark, or the rest of it, on no page.
struct Mark {
    double top = 0;
    double bottom = 0;
};

/// The edges of a window of atoms that a page needed to look beyond.
enum class WindowEdges : std::uint8_t { none = 0, above = 1, below = 2 };

constexpr WindowEdges operator|(WindowEdges a, WindowEdges b)
{
    return static_cast<WindowEdges>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr WindowEdges& operator|=(WindowEdges& edges, WindowEdges more)
{
    return edges = edges | more;
}

constexpr bool reaches(WindowEdges edges, WindowEdges edge)
{
    return (static_cast<std::uint8_t>(edges) & static_cast<std::uint8_t>(edge)) != 0;
}

/// Every atom of a long column from the top down, before those that cover one band are made one, and its
/// marks from the top down: what windows are cut from.
struct AtomSource {
    AtomSource(const LayoutResult& layout, const PageSpec& spec);
    /// Those of the pieces of a long column that begin in [from, to), where `pieces` are every piece whose
    /// bands may reach into it and no glyph or record of the column stands outside a piece: from the first
    /// atom above which none of the stretch would be made one with an atom outside it, to the last below
    /// which none would be. `tallest` and `tallest_mark` bound those of the whole column.
    AtomSource(std::span<const PieceLines* const> pieces, const PageSpec& spec, double from, double to,
               double tallest, double tallest_mark);

    std::vector<Atom> atoms;
    std::vector<Mark> marks;
    double tallest = 0;       ///< No atom is taller.
    double tallest_mark = 0;  ///< No mark is taller.
    bool from_first = true;   ///< Nothing of the column lies above the atoms.
    bool to_last = true;      ///< Nothing of it lies below them.
    /// Every atom and mark above the first atom begins above this, the atoms half a pixel or more.
    double top = -std::numeric_limits<double>::infinity();
};

/// How far the atoms and marks of one piece of a long column reach, and the tallest of each.
struct PieceBands {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    double tallest = 0;
    double tallest_mark = 0;

    bool empty() const { return !(top <= bottom); }
};

/// The bands of a piece where it stands, as the page breaks read them from its summary.
PieceBands piece_bands(const PieceLines& piece, const PageSpec& spec);

/// The atoms and marks of a stretch of the long column, with those that cover one band made one, as the
/// whole column makes them. A stretch begins and ends at a merge reset, an atom whose top lies half a pixel
/// or more below that of the atom before it, so that no atom outside it would have been made one with an
/// atom inside.
class AtomWindow {
public:
    /// Every atom and mark of a long column.
    AtomWindow(const LayoutResult& layout, const PageSpec& spec);
    /// The atoms of `source` from the nearest merge reset at or above `from` to the first at or below `to`.
    AtomWindow(const AtomSource& source, double from, double to);

    /// Takes in at least as many atoms again beyond each edge named, as far as the next merge reset.
    void widen(WindowEdges edges);

    std::span<const Atom> atoms() const { return atoms_; }
    std::span<const Mark> marks() const { return marks_; }
    double tallest() const { return tallest_; }
    double tallest_mark() const { return tallest_mark_; }

    /// Whether nothing of the column lies above the window, and below it.
    bool from_first() const { return !source_ || (first_ == 0 && source_->from_first); }
    bool to_last() const { return !source_ || (last_ == source_->atoms.size() && source_->to_last); }
    /// The top of the window's first atom: every atom and mark above the window begins above it, the
    /// atoms half a pixel or more.
    double top() const { return top_; }

private:
    void take(std::size_t first, std::size_t last);

    const AtomSource* source_ = nullptr;
    std::size_t first_ = 0;
    std::size_t last_ = 0;
    std::vector<Atom> atoms_;
    std::vector<Mark> marks_;
    double tallest_ = 0;
    double tallest_mark_ = 0;
    double top_ = 0;
};

/// One page of the chain, or the edges of the window it needs to look beyond first.
struct PageStep {
    PageBand page;
    bool last = false;  ///< No page follows it.
    /// Where the window must be widened before the step is taken again; `page` and `last` mean nothing
    /// unless this is `none`.
    WindowEdges beyond = WindowEdges::none;
};

/// The rules of the page breaks, applied a page at a time over a window of atoms: between lines if
/// possible, never right after a heading, and before a picture that has its size.
class PageBreaker {
public:
    /// Over `window`, which it reads as it stands at each step, for a column `content_height` tall. Where the
    /// column `settles_later`, it holds stretches stepped over on estimates, with nothing drawn, and its
    /// pages go on through them to its end, as they will once those are measured.
    PageBreaker(const AtomWindow& window, const PageSpec& spec, double content_height, bool settles_later);

    /// Where the first page follows from.
    double start() const { return content_top_; }

    /// The page after one that ends at `end`; the first follows `start()`.
    PageStep next_page(double end);

private:
    std::span<const Atom> atoms_from(double y);
    auto atoms_above(double y);
    std::span<const Atom> movable_atoms(double top, double end);
    void ran_out_above();

    std::optional<double> first_drawn_from(double y);
    double page_start_after(double y);
    double natural_end(double top);
    double above_crossing_atoms(double cut);
    double above_crossing_pictures(double top, double cut);
    double above_closing_headings(double top, double cut);
    double before_forced_break(double top, double end);

    const AtomWindow& window_;
    double body_;
    double half_body_;     ///< How full a page stays when its end moves up to spare a line.
    double heading_fill_;  ///< How full it stays when its end moves up to pass a heading on.
    double lead_;
    double content_top_;
    double content_end_;
    bool through_blank_;  ///< The pages go on to the end where nothing drawn follows.
    WindowEdges beyond_ = WindowEdges::none;
};

/// Where the pages begin and end: the chain of `PageBreaker` over the whole column.
std::vector<PageBand> choose_page_breaks(const LayoutResult& layout, const PageSpec& spec);

/// The height of a picture once a block picture that is too tall for a page has been shrunk.
double fitted_height(const PositionedImage& image, const PageSpec& spec);
/// The same of a picture `height` tall, which stands in a text where `in_link`.
double fitted_height(double height, bool in_link, const PageSpec& spec);

/// The extent that pagination reckons with for a font role, in ticks.
GlyphExtent paging_extent(const PageSpec& spec, FontRole role);

}  // namespace quorvel

#include "layout/page_breaks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

constexpr double kMinBodyHeight = 40;
constexpr double kMinFittedHeight = 20;
constexpr GlyphExtent kNominalExtent{12, 4};

/// The blank space kept above the first line of a page, before the UI scale.
constexpr double kLead = 4;

/// How full a page must stay when its end moves up to spare a line, or to pass a heading on.
constexpr double kMinFill = 0.5;
constexpr double kMinFillBeforeHeading = 0.3;

constexpr std::size_t kMaxPages = 1'000'000;
constexpr int kMaxCutAdjustments = 64;

/// A band that should not be cut: a line, of text or of a block without, a picture or a formula.
struct Atom {
    double top = 0;
    double bottom = 0;
    bool heading = false;
    bool picture = false;
    bool break_before = false;

    bool crosses(double y) const { return top < y - kHalfPixel && bottom > y + kHalfPixel; }
};

double body_height(const PageSpec& spec)
{
    return std::max(spec.page_height - spec.margin_top - spec.margin_bottom, kMinBodyHeight);
}

/// From the top down, and of two with one top the shorter first.
void sort_atoms(std::vector<Atom>& atoms)
{
    const auto band = [](const Atom& atom) { return std::pair(atom.top, atom.bottom); };
    // The lines of text read down the page come in that order but in tables and beside floats.
    if (!std::ranges::is_sorted(atoms, {}, band))
        std::ranges::sort(atoms, {}, band);
}

/// The lines of glyphs: one atom for each run of glyphs on one baseline in one role.
std::vector<Atom> glyph_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    std::vector<Atom> atoms;
    const PositionedGlyph* previous = nullptr;
    for (const PositionedGlyph& glyph : layout.glyphs) {
        if (!previous || previous->y != glyph.y || previous->role != glyph.role) {
            const auto [ascent, descent] = paging_extent(spec, glyph.role);
            atoms.push_back({.top = glyph.y - ascent,
                             .bottom = glyph.y + descent,
                             .heading = glyph.role == FontRole::heading});
        }
        previous = &glyph;
    }
    sort_atoms(atoms);
    return atoms;
}

/// The other atoms: the lines of blocks without glyphs, pictures and formulas.
std::vector<Atom> other_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    std::vector<Atom> atoms;
    atoms.reserve(layout.line_starts.size() + layout.images.size() + layout.math.size());
    // The line of a block without text, such as an empty paragraph, is one as well, where its caret stands.
    const auto [ascent, descent] = paging_extent(spec, FontRole::regular);
    for (const LineStart& line : layout.line_starts)
        atoms.push_back({.top = line.y - ascent, .bottom = line.y + descent});
    for (const PositionedImage& image : layout.images)
        atoms.push_back({.top = image.y,
                         .bottom = image.y + fitted_height(image, spec),
                         .picture = true,
                         .break_before = image.page_width > 0});
    for (const PositionedMath& formula : layout.math)
        atoms.push_back(
            {formula.y - formula.size * formula.box->height, formula.y + formula.size * formula.box->depth});
    sort_atoms(atoms);
    return atoms;
}

/// Every atom from the top down.
std::vector<Atom> raw_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    const std::vector<Atom> lines = glyph_atoms(layout, spec);
    const std::vector<Atom> others = other_atoms(layout, spec);
    if (others.empty())
        return lines;
    std::vector<Atom> atoms(lines.size() + others.size());
    const auto band = [](const Atom& atom) { return std::pair(atom.top, atom.bottom); };
    std::ranges::merge(lines, others, atoms.begin(), {}, band, band);
    return atoms;
}

/// What is drawn across a page but not kept whole by the breaks: a rule, a table's border. A page may end
/// across one, but the next never begins below it to skip the blank space above its first atom, which
/// would leave the mark, or the rest of it, on no page.
struct Mark {
    double top = 0;
    double bottom = 0;
};

/// The marks from the top down.
std::vector<Mark> collect_marks(const LayoutResult& layout)
{
    std::vector<Mark> marks;
    const auto across = [&](const auto& box) {
        if (box.w > box.h)
            marks.push_back({box.y, box.y + box.h});
    };
    std::ranges::for_each(layout.rules, across);
    std::ranges::for_each(layout.table_rules, across);
    std::ranges::for_each(layout.role_rules, across);
    std::ranges::sort(marks, {}, &Mark::top);
    return marks;
}

/// The atoms from the top down, those that cover the same band made one.
std::vector<Atom> collect_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    const std::vector<Atom> all = raw_atoms(layout, spec);
    std::vector<Atom> kept;
    kept.reserve(all.size());
    for (const Atom& atom : all) {
        if (kept.empty() || std::abs(atom.top - kept.back().top) >= kHalfPixel ||
            std::abs(atom.bottom - kept.back().bottom) >= kHalfPixel)
            kept.push_back(atom);
        kept.back().heading |= atom.heading;
        kept.back().picture |= atom.picture;
        kept.back().break_before |= atom.break_before;
    }
    return kept;
}

class PageBreaker {
public:
    PageBreaker(const LayoutResult& layout, const PageSpec& spec)
        : atoms_(collect_atoms(layout, spec)), marks_(collect_marks(layout)), body_(body_height(spec)),
          lead_(kLead * spec.ui_scale), content_top_(spec.content_top),
          content_end_(spec.content_bottom > 0
                           ? spec.content_bottom
                           : std::max(layout.height - spec.content_top, spec.content_top + 1))
    {
        for (const Atom& atom : atoms_)
            tallest_ = std::max(tallest_, atom.bottom - atom.top);
        for (const Mark& mark : marks_)
            tallest_mark_ = std::max(tallest_mark_, mark.bottom - mark.top);
    }

    std::vector<PageBand> pages() const
    {
        std::vector<PageBand> bands;
        double end = content_top_;
        do {
            const double top = page_start_after(end);
            end = before_forced_break(top, natural_end(top));
            bands.push_back({top, end});
        } while (end < content_end_ - kHalfPixel && first_drawn_from(end) && bands.size() < kMaxPages);
        return bands;
    }

private:
    /// The atoms that begin at `y` or below it.
    std::span<const Atom> atoms_from(double y) const
    {
        return {std::ranges::lower_bound(atoms_, y - kHalfPixel, {}, &Atom::top), atoms_.end()};
    }

    /// The atoms that begin above `y`, nearest first.
    auto atoms_above(double y) const
    {
        return std::views::reverse(std::span(atoms_).first(atoms_.size() - atoms_from(y).size()));
    }

    /// The atoms that begin on a page and could begin the next: not its first, nor any level with its top.
    std::span<const Atom> movable_atoms(double top, double end) const
    {
        const std::span<const Atom> from_top = atoms_from(top);
        const std::span<const Atom> on_page =
            from_top.first(from_top.size() - std::min(atoms_from(end).size(), from_top.size()));
        if (on_page.empty())
            return on_page;
        return {std::ranges::lower_bound(on_page.subspan(1), top + kHalfPixel, {}, &Atom::top),
                on_page.end()};
    }

    /// The top of the first atom that begins at `y` or below it, or of the first mark that reaches below it.
    std::optional<double> first_drawn_from(double y) const
    {
        std::optional<double> first;
        if (const std::span<const Atom> atoms = atoms_from(y); !atoms.empty())
            first = atoms.front().top;
        for (auto mark = std::ranges::lower_bound(marks_, y - tallest_mark_ - 1, {}, &Mark::top);
             mark != marks_.end() && (!first || mark->top < *first); ++mark) {
            if (mark->bottom > y) {
                first = mark->top;
                break;
            }
        }
        return first;
    }

    double page_start_after(double y) const
    {
        const std::optional<double> first = first_drawn_from(y);
        return first ? std::max(*first - lead_, y) : y;
    }

    double natural_end(double top) const
    {
        const double full = top + body_;
        if (full >= content_end_ - kHalfPixel)
            return std::max(top + 1, content_end_);
        const double clear = above_crossing_atoms(full);
        if (clear < top + kMinFill * body_)
            return above_crossing_pictures(top, full);
        return above_closing_headings(top, clear);
    }

    double above_crossing_atoms(double cut) const
    {
        for (int round = 0; round < kMaxCutAdjustments; ++round) {
            const double before = cut;
            for (const Atom& atom : atoms_above(before)) {
                if (atom.top < cut - tallest_ - 1)
                    break;
                if (atom.crosses(cut))
                    cut = atom.top;
            }
            if (cut == before)
                break;
        }
        return cut;
    }

    /// A picture is drawn whole, so one that fits a page is passed on however empty that leaves this one.
    double above_crossing_pictures(double top, double cut) const
    {
        for (const Atom& atom : std::views::reverse(movable_atoms(top, cut)))
            if (atom.picture && atom.crosses(cut) && atom.bottom - atom.top <= body_)
                cut = atom.top;
        return cut;
    }

    double above_closing_headings(double top, double cut) const
    {
        for (const Atom& atom : atoms_above(cut)) {
            if (!atom.heading || atom.bottom > cut + kHalfPixel ||
                atom.top <= top + kMinFillBeforeHeading * body_)
                break;
            cut = atom.top;
        }
        return cut;
    }

    double before_forced_break(double top, double end) const
    {
        const std::span<const Atom> movable = movable_atoms(top, end);
        const auto breaking = std::ranges::find_if(movable, &Atom::break_before);
        return breaking == movable.end() ? end : breaking->top;
    }

    std::vector<Atom> atoms_;
    std::vector<Mark> marks_;
    double body_;
    double lead_;
    double content_top_;
    double content_end_;
    double tallest_ = 0;
    double tallest_mark_ = 0;
};

}  // namespace

std::vector<PageBand> choose_page_breaks(const LayoutResult& layout, const PageSpec& spec)
{
    return PageBreaker(layout, spec).pages();
}

double fitted_height(const PositionedImage& image, const PageSpec& spec)
{
    const double limit = std::max(body_height(spec) - 2 * kLead * spec.ui_scale, kMinFittedHeight);
    return image.in_link ? image.h : std::min(image.h, limit);
}

GlyphExtent paging_extent(const PageSpec& spec, FontRole role)
{
    return spec.extents.empty() ? kNominalExtent : extent_of(spec.extents, role);
}

}  // namespace quorvel

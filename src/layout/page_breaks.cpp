#include "layout/page_breaks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include "layout/ticks.h"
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

// Every length that the rules add to a y of the column or compare with a difference of two is a whole
// number of ticks, as the y are, so that the rules cut a stretch of the column moved down as they cut it.

double body_height(const PageSpec& spec)
{
    return to_ticks(std::max(spec.page_height - spec.margin_top - spec.margin_bottom, kMinBodyHeight));
}

double lead_height(const PageSpec& spec)
{
    return to_ticks(kLead * spec.ui_scale);
}

/// From the top down, and of two with one top the shorter first.
void sort_atoms(std::vector<Atom>& atoms)
{
    const auto band = [](const Atom& atom) { return std::pair(atom.top, atom.bottom); };
    // The lines of text read down the page come in that order but in tables and beside floats.
    if (!std::ranges::is_sorted(atoms, {}, band))
        std::ranges::sort(atoms, {}, band);
}

/// The lines of glyphs: one atom for each run of glyphs on one baseline in one role. The lines of the
/// pieces of a long column are read from the pieces, and only the glyphs outside them one by one.
std::vector<Atom> glyph_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    std::vector<Atom> atoms;
    bool any = false;
    BaselineRun previous;
    const auto line = [&](double y, FontRole role) {
        if (any && previous.y == y && previous.role == role)
            return;
        any = true;
        previous = {y, role};
        const auto [ascent, descent] = paging_extent(spec, role);
        atoms.push_back({.top = y - ascent, .bottom = y + descent, .heading = role == FontRole::heading});
    };
    const std::span<const PositionedGlyph> glyphs = layout.glyphs;
    std::size_t read = 0;
    const auto read_up_to = [&](std::size_t end) {
        for (const PositionedGlyph& glyph : glyphs.subspan(read, end - read))
            line(glyph.y, glyph.role);
        read = end;
    };
    // The column's own glyphs are those outside its pieces, which come between them.
    for (const PieceLines& piece : layout.piece_lines) {
        if (piece.loose_before < read || piece.loose_before > glyphs.size() || !piece.summary)
            continue;
        read_up_to(piece.loose_before);
        for (const BaselineRun& run : piece.summary.runs())
            line(piece.top + run.y, run.role);
    }
    read_up_to(glyphs.size());
    sort_atoms(atoms);
    return atoms;
}

/// Calls `one` on each record of a list of `layout` from the first on, and `in_piece` on each piece that
/// holds a stretch of them in its summary in place of those records.
template <typename Records>
void read_list(const Records& all, const LayoutResult& layout, PagedList list, auto&& one, auto&& in_piece)
{
    std::size_t read = 0;
    const auto read_up_to = [&](std::size_t end) {
        const auto last = all.begin() + static_cast<std::ptrdiff_t>(end);
        for (auto record = all.begin() + static_cast<std::ptrdiff_t>(read); record != last; ++record)
            one(*record);
        read = end;
    };
    for (const PieceLines& piece : layout.piece_lines) {
        const ListStretch stretch = piece.stretches[static_cast<std::size_t>(list)];
        // Pieces that do not follow one another in the list's order leave theirs to be read one by one.
        if (stretch.count == 0 || stretch.first < read || stretch.first > all.size() ||
            stretch.count > all.size() - stretch.first || !piece.summary)
            continue;
        read_up_to(stretch.first);
        in_piece(piece);
        read += stretch.count;
    }
    read_up_to(all.size());
}

/// The other atoms: the lines of blocks without glyphs, pictures and formulas.
std::vector<Atom> other_atoms(const LayoutResult& layout, const PageSpec& spec)
{
    std::vector<Atom> atoms;
    atoms.reserve(layout.line_starts.size() + layout.images.size() + layout.math.size());
    // The line of a block without text, such as an empty paragraph, is one as well, where its caret stands.
    const auto [ascent, descent] = paging_extent(spec, FontRole::regular);
    const auto line = [&](double y) { atoms.push_back({.top = y - ascent, .bottom = y + descent}); };
    read_list(
        layout.line_starts, layout, PagedList::line_starts, [&](const LineStart& start) { line(start.y); },
        [&](const PieceLines& piece) {
            for (const double y : piece.summary.line_starts())
                line(piece.top + y);
        });
    const auto picture = [&](double y, double h, bool in_link, bool breaks_before) {
        atoms.push_back({.top = y,
                         .bottom = y + to_ticks(fitted_height(h, in_link, spec)),
                         .picture = true,
                         .break_before = breaks_before});
    };
    read_list(
        layout.images, layout, PagedList::images,
        [&](const PositionedImage& image) { picture(image.y, image.h, image.in_link, image.page_width > 0); },
        [&](const PieceLines& piece) {
            for (const PieceSummary::Picture& image : piece.summary.pictures())
                picture(piece.top + image.y, image.h, image.in_link, image.breaks_before);
        });
    const auto formula = [&](double y, double above, double below) {
        atoms.push_back({y - above, y + below});
    };
    read_list(
        layout.math, layout, PagedList::math,
        [&](const PositionedMath& math) {
            formula(math.y, to_ticks(math.size * math.box->height), to_ticks(math.size * math.box->depth));
        },
        [&](const PieceLines& piece) {
            for (const PieceSummary::Formula& math : piece.summary.formulas())
                formula(piece.top + math.y, math.ascent, math.descent);
        });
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

/// Calls `atom` on each atom of a piece and `mark` on each of its marks, each where the piece stands, as the
/// lists of the whole column make them of its summary.
template <typename OnAtom, typename OnMark>
void for_each_band(const PieceLines& piece, const PageSpec& spec, OnAtom atom, OnMark mark)
{
    const PieceSummary& summary = piece.summary;
    if (!summary)
        return;
    for (const BaselineRun& run : summary.runs()) {
        const auto [ascent, descent] = paging_extent(spec, run.role);
        const double y = piece.top + run.y;
        atom(Atom{.top = y - ascent, .bottom = y + descent, .heading = run.role == FontRole::heading});
    }
    const auto [ascent, descent] = paging_extent(spec, FontRole::regular);
    for (const double rel : summary.line_starts()) {
        const double y = piece.top + rel;
        atom(Atom{.top = y - ascent, .bottom = y + descent});
    }
    for (const PieceSummary::Picture& image : summary.pictures()) {
        const double y = piece.top + image.y;
        atom(Atom{.top = y,
                  .bottom = y + to_ticks(fitted_height(image.h, image.in_link, spec)),
                  .picture = true,
                  .break_before = image.breaks_before});
    }
    for (const PieceSummary::Formula& math : summary.formulas()) {
        const double y = piece.top + math.y;
        atom(Atom{.top = y - math.ascent, .bottom = y + math.descent});
    }
    for (std::size_t kind = 0; kind < 3; ++kind)
        for (const PieceSummary::Across& box : summary.across(kind)) {
            const double y = piece.top + box.y;
            mark(Mark{y, y + box.h});
        }
}

/// The marks from the top down.
std::vector<Mark> collect_marks(const LayoutResult& layout)
{
    // Each list comes from the top down but where blocks stand side by side, and the three are merged: the
    // breaks ask only where marks begin and end, whichever of two that begin alike comes first.
    std::array<std::vector<Mark>, 3> lists;
    const auto read = [&](const auto& boxes, PagedList list, std::size_t kind) {
        std::vector<Mark>& marks = lists[kind];
        read_list(
            boxes, layout, list,
            [&](const auto& box) {
                if (box.w > box.h)
                    marks.push_back({box.y, box.y + box.h});
            },
            [&](const PieceLines& piece) {
                for (const PieceSummary::Across& box : piece.summary.across(kind)) {
                    const double y = piece.top + box.y;
                    marks.push_back({y, y + box.h});
                }
            });
        // Each piece's summary holds its marks from the top down, and the pieces stand one below another.
        const auto band = [](const Mark& mark) { return std::pair(mark.top, mark.bottom); };
        if (!std::ranges::is_sorted(marks, {}, band))
            std::ranges::sort(marks, {}, band);
    };
    read(layout.rules, PagedList::rules, 0);
    read(layout.table_rules, PagedList::table_rules, 1);
    read(layout.role_rules, PagedList::role_rules, 2);
    std::vector<Mark> two(lists[0].size() + lists[1].size());
    std::ranges::merge(lists[0], lists[1], two.begin(), {}, &Mark::top, &Mark::top);
    std::vector<Mark> marks(two.size() + lists[2].size());
    std::ranges::merge(two, lists[2], marks.begin(), {}, &Mark::top, &Mark::top);
    return marks;
}

/// The atoms of `sorted` that cover the same band made one, from the top down.
std::vector<Atom> merged(std::span<const Atom> sorted)
{
    std::vector<Atom> kept;
    kept.reserve(sorted.size());
    for (const Atom& atom : sorted) {
        if (kept.empty() || std::abs(atom.top - kept.back().top) >= kHalfPixel ||
            std::abs(atom.bottom - kept.back().bottom) >= kHalfPixel)
            kept.push_back(atom);
        kept.back().heading |= atom.heading;
        kept.back().picture |= atom.picture;
        kept.back().break_before |= atom.break_before;
    }
    return kept;
}

/// Whether the merge keeps the atom at `index` apart from every atom above it, whatever those are: the
/// atom it would be made one with begins no lower than the one right above.
bool merge_resets_at(std::span<const Atom> sorted, std::size_t index)
{
    return index == 0 || index == sorted.size() || sorted[index].top - sorted[index - 1].top >= kHalfPixel;
}

/// The height of the tallest of atoms or marks, or 0.
double tallest_of(const auto& bands)
{
    double tallest = 0;
    for (const auto& band : bands)
        tallest = std::max(tallest, band.bottom - band.top);
    return tallest;
}

}  // namespace

AtomSource::AtomSource(const LayoutResult& layout, const PageSpec& spec)
    : atoms(raw_atoms(layout, spec)), marks(collect_marks(layout)), tallest(tallest_of(atoms)),
      tallest_mark(tallest_of(marks))
{
}

AtomSource::AtomSource(std::span<const PieceLines* const> pieces, const PageSpec& spec, double from,
                       double to, double tallest_atom, double tallest_of_marks)
    : tallest(tallest_atom), tallest_mark(tallest_of_marks), from_first(!std::isfinite(from)),
      to_last(!std::isfinite(to))
{
    for (const PieceLines* piece : pieces)
        for_each_band(
            *piece, spec,
            [&](const Atom& atom) {
                if (atom.top >= from && atom.top < to)
                    atoms.push_back(atom);
            },
            [&](const Mark& mark) {
                if (mark.top >= from && mark.top < to)
                    marks.push_back(mark);
            });
    sort_atoms(atoms);
    const auto band = [](const Mark& mark) { return std::pair(mark.top, mark.bottom); };
    std::ranges::sort(marks, {}, band);
    // The atoms of the column above `from` are not here: the stretch begins at the first atom that no atom
    // above it, here or not, would be made one with, and ends half a pixel above `to`, where the next atom
    // of the column, here or not, begins half a pixel or more below the last.
    std::size_t first = 0;
    if (!from_first) {
        first = 1;
        while (first < atoms.size() && atoms[first].top - atoms[first - 1].top < kHalfPixel)
            ++first;
    }
    std::size_t last = atoms.size();
    if (!to_last)
        while (last > first && atoms[last - 1].top >= to - kHalfPixel)
            --last;
    if (first >= last) {
        atoms.clear();
        marks.clear();
        top = from_first ? -std::numeric_limits<double>::infinity() : to;
        return;
    }
    atoms.erase(atoms.begin() + static_cast<std::ptrdiff_t>(last), atoms.end());
    atoms.erase(atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(first));
    if (!from_first) {
        top = atoms.front().top;
        std::erase_if(marks, [&](const Mark& mark) { return mark.top < top; });
    }
    if (!to_last) {
        const double end = atoms.back().top + kHalfPixel;
        std::erase_if(marks, [&](const Mark& mark) { return mark.top >= end; });
    }
}

PieceBands piece_bands(const PieceLines& piece, const PageSpec& spec)
{
    PieceBands bands;
    for_each_band(
        piece, spec,
        [&](const Atom& atom) {
            bands.top = std::min(bands.top, atom.top);
            bands.bottom = std::max(bands.bottom, atom.bottom);
            bands.tallest = std::max(bands.tallest, atom.bottom - atom.top);
        },
        [&](const Mark& mark) {
            bands.top = std::min(bands.top, mark.top);
            bands.bottom = std::max(bands.bottom, mark.bottom);
            bands.tallest_mark = std::max(bands.tallest_mark, mark.bottom - mark.top);
        });
    return bands;
}

AtomWindow::AtomWindow(const LayoutResult& layout, const PageSpec& spec)
    : atoms_(merged(raw_atoms(layout, spec))), marks_(collect_marks(layout)), tallest_(tallest_of(atoms_)),
      tallest_mark_(tallest_of(marks_)), top_(-std::numeric_limits<double>::infinity())
{
}

AtomWindow::AtomWindow(const AtomSource& source, double from, double to)
    : source_(&source), tallest_(source.tallest), tallest_mark_(source.tallest_mark)
{
    const std::span<const Atom> all = source.atoms;
    // The last atom that begins at `from` or above it, and the first that begins at `to` or below it.
    const auto first =
        static_cast<std::size_t>(std::ranges::upper_bound(all, from, {}, &Atom::top) - all.begin());
    const auto last =
        static_cast<std::size_t>(std::ranges::lower_bound(all, to, {}, &Atom::top) - all.begin());
    take(first > 0 ? first - 1 : 0, std::max(first, last));
}

void AtomWindow::widen(WindowEdges edges)
{
    if (!source_)
        return;
    const std::size_t count = std::max<std::size_t>(last_ - first_, 16);
    const std::size_t above = reaches(edges, WindowEdges::above) ? std::min(first_, count) : 0;
    const std::size_t below =
        reaches(edges, WindowEdges::below) ? std::min(source_->atoms.size() - last_, count) : 0;
    take(first_ - above, last_ + below);
}

void AtomWindow::take(std::size_t first, std::size_t last)
{
    const std::span<const Atom> all = source_->atoms;
    while (!merge_resets_at(all, first))
        --first;
    while (!merge_resets_at(all, last))
        ++last;
    first_ = first;
    last_ = last;
    atoms_ = merged(all.subspan(first, last - first));
    constexpr double kBeyond = std::numeric_limits<double>::infinity();
    top_ = first == 0 ? source_->top : all[first].top;
    const double end = last == all.size() ? kBeyond : all[last].top;
    const std::span<const Mark> marks = source_->marks;
    const auto from = std::ranges::lower_bound(marks, top_, {}, &Mark::top);
    marks_.assign(from, std::ranges::lower_bound(from, marks.end(), end, {}, &Mark::top));
}

PageBreaker::PageBreaker(const AtomWindow& window, const PageSpec& spec, double content_height,
                         bool settles_later)
    : window_(window), body_(body_height(spec)), half_body_(to_ticks(kMinFill * body_)),
      heading_fill_(to_ticks(kMinFillBeforeHeading * body_)), lead_(lead_height(spec)),
      content_top_(to_ticks(spec.content_top)),
      content_end_(to_ticks(spec.content_bottom > 0
                                ? spec.content_bottom
                                : std::max(content_height - spec.content_top, spec.content_top + 1))),
      through_blank_(settles_later)
{
}

PageStep PageBreaker::next_page(double end)
{
    beyond_ = WindowEdges::none;
    const double top = page_start_after(end);
    const double bottom = before_forced_break(top, natural_end(top));
    const bool last = !(bottom < content_end_ - kHalfPixel && (first_drawn_from(bottom) || through_blank_));
    return {.page = {top, bottom}, .last = last, .beyond = beyond_};
}

/// The atoms that begin at `y` or below it.
std::span<const Atom> PageBreaker::atoms_from(double y)
{
    const std::span<const Atom> atoms = window_.atoms();
    const auto first = std::ranges::lower_bound(atoms, y - kHalfPixel, {}, &Atom::top);
    // Atoms above the window begin half a pixel or more above its top, and those below it after its last.
    if (first == atoms.begin() && y <= window_.top() && !window_.from_first())
        beyond_ |= WindowEdges::above;
    if (first == atoms.end() && !window_.to_last())
        beyond_ |= WindowEdges::below;
    return {first, atoms.end()};
}

/// The atoms that begin above `y`, nearest first. A scan that goes through them all without finding where
/// to stop has run out of the window, unless the window begins with the column.
auto PageBreaker::atoms_above(double y)
{
    const std::span<const Atom> atoms = window_.atoms();
    return std::views::reverse(atoms.first(atoms.size() - atoms_from(y).size()));
}

void PageBreaker::ran_out_above()
{
    if (!window_.from_first())
        beyond_ |= WindowEdges::above;
}

/// The atoms that begin on a page and could begin the next: not its first, nor any level with its top.
std::span<const Atom> PageBreaker::movable_atoms(double top, double end)
{
    const std::span<const Atom> from_top = atoms_from(top);
    const std::span<const Atom> on_page =
        from_top.first(from_top.size() - std::min(atoms_from(end).size(), from_top.size()));
    if (on_page.empty())
        return on_page;
    return {std::ranges::lower_bound(on_page.subspan(1), top + kHalfPixel, {}, &Atom::top), on_page.end()};
}

/// The top of the first atom that begins at `y` or below it, or of the first mark that reaches below it.
std::optional<double> PageBreaker::first_drawn_from(double y)
{
    std::optional<double> first;
    if (const std::span<const Atom> atoms = atoms_from(y); !atoms.empty())
        first = atoms.front().top;
    const std::span<const Mark> marks = window_.marks();
    const double reach = y - window_.tallest_mark() - 1;
    if (reach < window_.top())
        ran_out_above();
    for (auto mark = std::ranges::lower_bound(marks, reach, {}, &Mark::top);
         mark != marks.end() && (!first || mark->top < *first); ++mark) {
        if (mark->bottom > y) {
            first = mark->top;
            break;
        }
    }
    return first;
}

double PageBreaker::page_start_after(double y)
{
    const std::optional<double> first = first_drawn_from(y);
    return first ? std::max(*first - lead_, y) : y;
}

double PageBreaker::natural_end(double top)
{
    const double full = top + body_;
    if (full >= content_end_ - kHalfPixel)
        return std::max(top + 1, content_end_);
    const double clear = above_crossing_atoms(full);
    if (clear < top + half_body_)
        return above_crossing_pictures(top, full);
    return above_closing_headings(top, clear);
}

double PageBreaker::above_crossing_atoms(double cut)
{
    for (int round = 0; round < kMaxCutAdjustments; ++round) {
        const double before = cut;
        bool stopped = false;
        for (const Atom& atom : atoms_above(before)) {
            // No atom this far above reaches down to the cut.
            if (atom.top < cut - window_.tallest() - 1) {
                stopped = true;
                break;
            }
            if (atom.crosses(cut))
                cut = atom.top;
        }
        if (!stopped)
            ran_out_above();
        if (cut == before)
            break;
    }
    return cut;
}

/// A picture is drawn whole, so one that fits a page is passed on however empty that leaves this one.
double PageBreaker::above_crossing_pictures(double top, double cut)
{
    for (const Atom& atom : std::views::reverse(movable_atoms(top, cut)))
        if (atom.picture && atom.crosses(cut) && atom.bottom - atom.top <= body_)
            cut = atom.top;
    return cut;
}

double PageBreaker::above_closing_headings(double top, double cut)
{
    for (const Atom& atom : atoms_above(cut)) {
        if (!atom.heading || atom.bottom > cut + kHalfPixel || atom.top <= top + heading_fill_)
            return cut;
        cut = atom.top;
    }
    ran_out_above();
    return cut;
}

double PageBreaker::before_forced_break(double top, double end)
{
    const std::span<const Atom> movable = movable_atoms(top, end);
    const auto breaking = std::ranges::find_if(movable, &Atom::break_before);
    return breaking == movable.end() ? end : breaking->top;
}

std::vector<PageBand> choose_page_breaks(const LayoutResult& layout, const PageSpec& spec)
{
    const AtomWindow whole(layout, spec);
    PageBreaker breaker(whole, spec, layout.height, layout.settles_later);
    std::vector<PageBand> bands;
    double end = breaker.start();
    for (;;) {
        const PageStep step = breaker.next_page(end);
        bands.push_back(step.page);
        end = step.page.bottom;
        if (step.last || bands.size() >= kMaxPages)
            return bands;
    }
}

double fitted_height(const PositionedImage& image, const PageSpec& spec)
{
    return fitted_height(image.h, image.in_link, spec);
}

double fitted_height(double height, bool in_link, const PageSpec& spec)
{
    const double limit = std::max(body_height(spec) - 2 * lead_height(spec), kMinFittedHeight);
    return in_link ? height : std::min(height, limit);
}

GlyphExtent paging_extent(const PageSpec& spec, FontRole role)
{
    if (spec.extents.empty())
        return kNominalExtent;
    const auto [ascent, descent] = extent_of(spec.extents, role);
    return {to_ticks(ascent), to_ticks(descent)};
}

}  // namespace quorvel

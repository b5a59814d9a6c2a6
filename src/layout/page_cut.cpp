#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "layout/layout_engine.h"
#include "layout/page_breaks.h"
#include "layout/page_stacking.h"
#include "layout/paginator.h"
#include "layout/piece_tally.h"
#include "layout/ticks.h"

// The pages cut again after an edit, only as far as the edit reaches: the pages above it kept, the breaks
// chosen again until a page begins where one did, and the pages after it those before, moved.

namespace quorvel {
namespace {

/// Whether every glyph and every record that the page breaks read of a column stands in one of its pieces,
/// each piece's in the order of the pieces, so that the breaks read the pieces' summaries alone.
bool all_in_pieces(const LayoutResult& column)
{
    if (!column.glyphs.empty())
        return false;
    // The engine tallies what its pieces hold as it puts them out; a column made otherwise is walked.
    if (const std::optional<bool> tallied = tally_holds_all(column))
        return *tallied;
    const std::array<std::size_t, kPagedLists> sizes{column.line_starts.size(), column.images.size(),
                                                     column.math.size(),        column.rules.size(),
                                                     column.table_rules.size(), column.role_rules.size()};
    std::array<std::size_t, kPagedLists> read{};
    for (const PieceLines& piece : column.piece_lines) {
        const bool holds = piece.glyph_count > 0 ||
                           std::ranges::any_of(piece.stretches, [](ListStretch s) { return s.count > 0; });
        if (holds && (!piece.summary || !piece.glyphs))
            return false;
        for (std::size_t list = 0; list < kPagedLists; ++list) {
            const ListStretch stretch = piece.stretches[list];
            if (stretch.count == 0)
                continue;
            if (stretch.first != read[list])
                return false;
            read[list] += stretch.count;
        }
    }
    return read == sizes;
}

/// Two spans of records alike: of doubles alone, byte for byte, or else by `alike`.
template <typename Record, typename Alike>
bool same_records(std::span<const Record> a, std::span<const Record> b, Alike alike)
{
    if (a.size() != b.size())
        return false;
    if (a.data() == b.data() || a.empty())
        return true;
    if constexpr (std::is_same_v<Alike, std::nullptr_t>) {
        static_assert(sizeof(Record) % sizeof(double) == 0 && std::is_trivially_copyable_v<Record>);
        return std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
    } else {
        return std::ranges::equal(a, b, alike);
    }
}

/// Whether two pieces are one piece laid out once and taken over since, with its glyphs and its summary: each
/// piece laid out holds a list of glyphs of its own, which the pieces taken over from it share.
bool taken_over_from(const PieceLines& a, const PieceLines& b)
{
    return a.glyphs && a.glyphs == b.glyphs && a.glyph_count == b.glyph_count;
}

/// Whether the page breaks read two pieces alike, and number their glyphs alike, from their tops.
bool read_alike(const PieceLines& a, const PieceLines& b)
{
    if (a.glyph_count != b.glyph_count)
        return false;
    const PieceSummary& x = a.summary;
    const PieceSummary& y = b.summary;
    if (static_cast<bool>(x) != static_cast<bool>(y))
        return false;
    // A piece taken over shares its summary with the piece it was.
    if (!x || &x.counts() == &y.counts())
        return true;
    const auto pictures_alike = [](const PieceSummary::Picture& p, const PieceSummary::Picture& q) {
        return p.y == q.y && p.h == q.h && p.in_link == q.in_link && p.breaks_before == q.breaks_before;
    };
    return same_records(x.runs(), y.runs(), std::ranges::equal_to{}) &&
           same_records(x.line_starts(), y.line_starts(), nullptr) &&
           same_records(x.pictures(), y.pictures(), pictures_alike) &&
           same_records(x.formulas(), y.formulas(), nullptr) &&
           same_records(x.across(0), y.across(0), nullptr) &&
           same_records(x.across(1), y.across(1), nullptr) && same_records(x.across(2), y.across(2), nullptr);
}

/// Whether two page geometries cut a column alike but for where its content ends.
bool same_geometry(const PageSpec& a, const PageSpec& b)
{
    return a.page_height == b.page_height && a.margin_top == b.margin_top &&
           a.margin_bottom == b.margin_bottom && std::max(a.columns, 1) == std::max(b.columns, 1) &&
           a.column_pitch == b.column_pitch && a.content_top == b.content_top && a.ui_scale == b.ui_scale &&
           a.extents.size() == b.extents.size() &&
           std::ranges::equal(a.extents, b.extents, [](const GlyphExtent& x, const GlyphExtent& y) {
               return x.ascent == y.ascent && x.descent == y.descent;
           });
}

/// Adds the reach of each piece of `pieces` to `reaches`, and notes the tallest bands and the farthest reach
/// in `cut`.
void note_reach(PageCut& cut, std::vector<PageCut::Reach>& reaches, std::span<const PieceLines> pieces,
                const PageSpec& spec)
{
    for (const PieceLines& piece : pieces) {
        const PieceBands bands = piece_bands(piece, spec);
        cut.tallest = std::max(cut.tallest, bands.tallest);
        cut.tallest_mark = std::max(cut.tallest_mark, bands.tallest_mark);
        if (bands.empty()) {
            reaches.push_back({1, 0});
            continue;
        }
        const PageCut::Reach reach{static_cast<float>(std::floor(bands.top - piece.top)) - 1,
                                   static_cast<float>(std::ceil(bands.bottom - piece.top)) + 1};
        reaches.push_back(reach);
        cut.farthest = {std::min(cut.farthest.above, reach.above), std::max(cut.farthest.below, reach.below)};
    }
}

/// Puts `between` in place of the `count` records of `records` from `at`, moving those after them only where
/// there are not as many.
template <typename Record>
void put_between(std::vector<Record>& records, std::size_t at, std::size_t count,
                 std::span<const Record> between)
{
    const auto from = records.begin() + static_cast<std::ptrdiff_t>(at);
    if (between.size() < count)
        records.erase(from + static_cast<std::ptrdiff_t>(between.size()),
                      from + static_cast<std::ptrdiff_t>(count));
    else if (between.size() > count)
        records.insert(from + static_cast<std::ptrdiff_t>(count), between.size() - count, Record{});
    std::ranges::copy(between, records.begin() + static_cast<std::ptrdiff_t>(at));
}

/// Whether the tops of `pieces` rise with their numbers.
bool tops_rise(std::span<const PieceLines> pieces)
{
    return std::ranges::is_sorted(pieces, {}, &PieceLines::top);
}

/// The pieces of a column with the reach of their bands, as a cut notes it.
struct ReachedPieces {
    std::span<const PieceLines> pieces;
    std::span<const PageCut::Reach> reach;
    PageCut::Reach farthest;
    bool tops_rise = false;

    bool reaches(std::size_t piece, double from, double to) const
    {
        const PageCut::Reach r = reach[piece];
        return r.above <= r.below && pieces[piece].top + r.above < to && pieces[piece].top + r.below >= from;
    }

    /// The pieces outside which none reaches into [from, to): where the tops rise, those found by search
    /// whose tops lie near enough for the farthest reach; else all of them. A sum of doubles does not fall
    /// as either term grows, so a piece passed over reaches no nearer than the farthest reach would.
    std::pair<std::size_t, std::size_t> may_reach(double from, double to) const
    {
        if (!tops_rise)
            return {0, pieces.size()};
        const auto first = std::ranges::partition_point(
            pieces, [&](const PieceLines& piece) { return piece.top + farthest.below < from; });
        const auto end = std::ranges::partition_point(
            pieces, [&](const PieceLines& piece) { return piece.top + farthest.above < to; });
        const auto at = [&](auto it) { return static_cast<std::size_t>(it - pieces.begin()); };
        return {at(first), std::max(at(first), at(end))};
    }

    /// The highest that the bands of the pieces from `first` on reach, walked down until the tops have
    /// risen too far for any piece after to reach higher.
    double highest_from(std::size_t first) const
    {
        double highest = std::numeric_limits<double>::infinity();
        for (std::size_t piece = first; piece < pieces.size(); ++piece) {
            if (tops_rise && pieces[piece].top + farthest.above > highest)
                break;
            if (const PageCut::Reach r = reach[piece]; r.above <= r.below)
                highest = std::min(highest, pieces[piece].top + r.above);
        }
        return highest;
    }

    /// The lowest that the bands of the pieces before `end` reach, walked up from there as far.
    double lowest_before(std::size_t end) const
    {
        double lowest = -std::numeric_limits<double>::infinity();
        for (std::size_t piece = end; piece-- > 0;) {
            if (tops_rise && pieces[piece].top + farthest.below < lowest)
                break;
            if (const PageCut::Reach r = reach[piece]; r.above <= r.below)
                lowest = std::max(lowest, pieces[piece].top + r.below);
        }
        return lowest;
    }
};

/// Where the content of a column ends, as the page breaks reckon it.
double content_end_of(const PageSpec& spec, double height)
{
    return to_ticks(spec.content_bottom > 0 ? spec.content_bottom
                                            : std::max(height - spec.content_top, spec.content_top + 1));
}

double body_of(const PageSpec& spec)
{
    return to_ticks(std::max(spec.page_height - spec.margin_top - spec.margin_bottom, 40.0));
}

/// The cut of a whole column, every page chosen.
PageCut whole_cut(const LayoutResult& column, const PageSpec& spec)
{
    PageCut cut;
    cut.map = cut_pages(column, spec);
    cut.pages_cut = cut.map.pages.size();
    cut.pieces_read = column.piece_lines.size();
    cut.patchable = all_in_pieces(column);
    if (cut.patchable) {
        cut.reach.reserve(column.piece_lines.size());
        note_reach(cut, cut.reach, column.piece_lines, spec);
        cut.tops_rise = tops_rise(column.piece_lines);
    }
    return cut;
}

/// Cuts a column again after an edit, from what the cut before it kept: see `cut_pages`.
class CutAgain {
public:
    CutAgain(const LayoutResult& column, const PageSpec& spec, const CutBefore& before)
        : column_(column), spec_(spec), before_(before), pieces_(column.piece_lines),
          earlier_(before.column.piece_lines), body_(body_of(spec)), lead_(to_ticks(4 * spec.ui_scale))
    {
        const PieceTally& tally = column.piece_tally;
        if (tally.lines_taken_from != 0 && tally.lines_taken_from == before.column.generation)
            lines_taken_ = tally.lines_taken;
    }

    PageCut cut()
    {
        align();
        PageCut cut;
        cut.patchable = true;
        cut.tallest = before_.cut.tallest;
        cut.tallest_mark = before_.cut.tallest_mark;
        cut.farthest = before_.cut.farthest;
        // The pieces kept above those read anew rose before, and those below them all moved alike: the tops
        // rise where they did and those read anew rise from the piece before them to the piece after.
        const std::size_t anew_from = same_above_ > 0 ? same_above_ - 1 : 0;
        const std::size_t anew_to = std::min(pieces_.size(), pieces_.size() - same_below_ + 1);
        cut.tops_rise = before_.cut.tops_rise && tops_rise(pieces_.subspan(anew_from, anew_to - anew_from));
        // The edit changed nothing that the page breaks read above `unchanged_above`, and below `changed_to`
        // in the column before and `changed_to_now` now, which stands `moved` lower.
        const ChangedBands changed = take_over_reach(cut);
        tallest_ = cut.tallest;
        tallest_mark_ = cut.tallest_mark;

        const std::vector<PageBand>& pages = before_.cut.map.pages;
        const double end_before = content_end_of(before_.spec, before_.column.height);
        const double end_now = content_end_of(spec_, column_.height);
        // A page is kept where all it reads of the column lies above what changed, and the page after it
        // begins there too, so that it ends as it did and is not the last.
        const double reads = tallest_ + tallest_mark_ + lead_ + 2;
        const double limit =
            std::min({changed.unchanged_above, end_before - kHalfPixel - 1, end_now - kHalfPixel - 1});
        const auto keeps = [&](std::size_t page) {
            return page + 1 < pages.size() && pages[page].top + body_ + reads < limit &&
                   pages[page + 1].top + lead_ + reads < limit;
        };
        // The tops of the pages rise with their numbers.
        const std::size_t kept =
            *std::ranges::partition_point(std::views::iota(std::size_t{0}, pages.size()), keeps);
        const double kept_end = kept == 0 ? 0 : pages[kept - 1].bottom;

        double from = kept == 0 ? -std::numeric_limits<double>::infinity() : kept_end - 4 * reads;
        double to = (kept == 0 ? to_ticks(spec_.content_top) : kept_end) + 4 * body_;
        std::optional<AtomSource> source;
        std::optional<AtomWindow> window;
        const auto read_between = [&] {
            const std::vector<const PieceLines*> pieces = pieces_in(from, to);
            cut.pieces_read = std::max(cut.pieces_read, pieces.size());
            source.emplace(pieces, spec_, from, to, tallest_, tallest_mark_);
            window.emplace(*source, -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::infinity());
        };
        read_between();
        PageBreaker breaker(*window, spec_, column_.height, column_.settles_later);
        double end = kept == 0 ? breaker.start() : kept_end;
        const bool may_meet = same_below_ > 0 && end_now - end_before == moved_;
        const double meets_below = changed.changed_to + body_ + tallest_ + 1;
        const double meets_below_now = changed.changed_to_now + body_ + tallest_ + 1;
        // The pages chosen anew, which take the place of those of the cut before from `kept` on.
        std::vector<PageBand> chosen;
        std::optional<std::size_t> met;
        while (kept + chosen.size() < kMostPages) {
            const PageStep step = breaker.next_page(end);
            if (step.beyond != WindowEdges::none) {
                // A stretch that reaches up without end, as where no page is kept, is widened by as much as
                // it reaches below the content's top, not without end.
                const double span =
                    std::max(to - (std::isfinite(from) ? from : to_ticks(spec_.content_top)), 4 * body_);
                if (reaches(step.beyond, WindowEdges::above))
                    from = std::isfinite(from) ? from - span : from;
                if (reaches(step.beyond, WindowEdges::below))
                    to += span;
                if (!std::isfinite(from) || from < to_ticks(spec_.content_top) - 4 * reads)
                    from = -std::numeric_limits<double>::infinity();
                if (to > end_now + 4 * body_ + reads)
                    to = std::numeric_limits<double>::infinity();
                read_between();
                continue;
            }
            chosen.push_back(step.page);
            ++cut.pages_cut;
            end = step.page.bottom;
            if (step.last)
                break;
            if (may_meet && step.page.top - moved_ > meets_below && step.page.top > meets_below_now)
                if (const std::optional<std::size_t> old = page_moved_to(step.page)) {
                    met = old;
                    break;
                }
        }
        // The pages after the one met that hold no glyph, whose first glyph is that of the page before them,
        // which may be one chosen anew.
        std::size_t glyphless_after = 0;
        if (met)
            while (*met + 1 + glyphless_after < pages.size() &&
                   pages[*met + 1 + glyphless_after].first_glyph == pages[*met + glyphless_after].first_glyph)
                ++glyphless_after;
        const std::uint32_t glyphs = glyph_count();
        // The list of the pages before is spent: the pages above the edit stay where they stand in it, those
        // chosen anew take the place of those they replace, and the pages after the one met are those
        // before, moved, their glyphs numbered on by as many as the edit added; each glyph finds its page
        // among all of them.
        cut.map = {std::move(before_.cut.map.pages), std::max(spec_.columns, 1), spec_.page_height, glyphs};
        std::vector<PageBand>& bands = cut.map.pages;
        if (met)
            move_pages_after(*met, kept + chosen.size(), bands);
        else
            bands.resize(kept);
        put_between(bands, kept, std::min(chosen.size(), bands.size() - kept),
                    std::span<const PageBand>(chosen));
        const std::size_t chosen_end = kept + chosen.size();
        write_first_glyphs(cut.map, bands, kept, chosen_end);
        for (std::size_t page = chosen_end; page < chosen_end + glyphless_after; ++page)
            bands[page].first_glyph = bands[page - 1].first_glyph;
        return cut;
    }

private:
    static constexpr std::size_t kMostPages = 1'000'000;

    /// How many pieces from the top the edit left as they were, where they were, and from the end as they
    /// were, all moved alike, by `moved_`.
    void align()
    {
        const std::size_t both = std::min(pieces_.size(), earlier_.size());
        const auto alike = [](const PieceLines& now, const PieceLines& then) {
            return taken_over_from(now, then) || read_alike(now, then);
        };
        while (same_above_ < both) {
            if (const PieceTally::LinesTaken* run = run_taken(same_above_)) {
                same_above_ = std::min<std::size_t>(run->first + run->count, both);
                continue;
            }
            if (pieces_[same_above_].top != earlier_[same_above_].top ||
                !alike(pieces_[same_above_], earlier_[same_above_]))
                break;
            ++same_above_;
        }
        if (both == same_above_)
            return;
        moved_ = pieces_.back().top - earlier_.back().top;
        // The runs taken over stand at their numbers from the top, which are theirs from the end where both
        // columns hold as many pieces and nothing moved.
        const bool runs_from_end = pieces_.size() == earlier_.size() && moved_ == 0;
        while (same_below_ < both - same_above_) {
            const std::size_t piece = pieces_.size() - 1 - same_below_;
            if (const PieceTally::LinesTaken* run = runs_from_end ? run_taken(piece) : nullptr) {
                same_below_ = std::min(same_below_ + piece + 1 - run->first, both - same_above_);
                continue;
            }
            const PieceLines& now = pieces_[piece];
            const PieceLines& then = earlier_[earlier_.size() - 1 - same_below_];
            if (now.top - then.top != moved_ || !alike(now, then))
                break;
            ++same_below_;
        }
    }

    /// The run of pieces that the engine took over as one from the column before, as they stood there, that
    /// holds `piece`, if any.
    const PieceTally::LinesTaken* run_taken(std::size_t piece) const
    {
        const auto after = std::ranges::upper_bound(lines_taken_, piece, {}, &PieceTally::LinesTaken::first);
        if (after == lines_taken_.begin())
            return nullptr;
        const PieceTally::LinesTaken& run = *std::prev(after);
        return piece < std::size_t{run.first} + run.count ? &run : nullptr;
    }

    /// How many glyphs the column holds: as many as before, less those of the pieces that the edit changed
    /// and with those that stand in their place, as the pieces kept hold as many as they did.
    std::uint32_t glyph_count() const
    {
        const auto held = [](std::span<const PieceLines> pieces) {
            std::int64_t count = 0;
            for (const PieceLines& piece : pieces)
                if (piece.glyphs)
                    count += piece.glyph_count;
            return count;
        };
        const auto changed = [&](std::span<const PieceLines> pieces) {
            return pieces.subspan(same_above_, pieces.size() - same_above_ - same_below_);
        };
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(before_.cut.map.glyph_count) -
                                          held(changed(earlier_)) + held(changed(pieces_)));
    }

    /// Above which every band of both columns is one of the pieces kept at their places, and below which,
    /// in each, every band is one of the pieces moved.
    struct ChangedBands {
        double unchanged_above;
        double changed_to;
        double changed_to_now;
    };

    /// Moves the pages after the page `met` of `pages`, the list of the cut before, to stand from `to` on,
    /// moved as the edit moved the column below it, each numbering its first glyph on from the one it named.
    /// What stands before `to` is left as it is, and nothing where the pages neither move nor renumber.
    void move_pages_after(std::size_t met, std::size_t to, std::vector<PageBand>& pages) const
    {
        const std::uint32_t renumbered = pieces_[pieces_.size() - same_below_].first_glyph -
                                         earlier_[earlier_.size() - same_below_].first_glyph;
        const double moved = moved_;
        const std::size_t from = met + 1;
        const std::size_t count = pages.size() - from;
        const auto shift = [&](std::size_t page) {
            const PageBand& band = pages[from + page];
            pages[to + page] = {band.top + moved, band.bottom + moved, band.first_glyph + renumbered};
        };
        if (to > from) {
            // Where more pages were chosen anew than they replace, the pages after make room from the last.
            pages.resize(to + count);
            for (std::size_t page = count; page-- > 0;)
                shift(page);
        } else if (to < from || moved != 0 || renumbered != 0) {
            for (std::size_t page = 0; page < count; ++page)
                shift(page);
            pages.resize(to + count);
        }
    }

    /// Takes over the reach of the pieces before the edit for those it left as they were, and notes the
    /// reach of those between in `cut`; tells where the bands that the edit changed lie in both columns.
    ChangedBands take_over_reach(PageCut& cut)
    {
        const std::size_t between_then = earlier_.size() - same_above_ - same_below_;
        std::vector<PageCut::Reach> between;
        note_reach(cut, between, pieces_.subspan(same_above_, pieces_.size() - same_above_ - same_below_),
                   spec_);
        // The bands of the column before are found from its reach before that is taken over.
        const ReachedPieces before{earlier_, before_.cut.reach, before_.cut.farthest, before_.cut.tops_rise};
        const double highest_then = before.highest_from(same_above_);
        const double lowest_then = before.lowest_before(earlier_.size() - same_below_);
        cut.reach = std::move(before_.cut.reach);
        put_between(cut.reach, same_above_, between_then, std::span<const PageCut::Reach>(between));
        now_ = {pieces_, cut.reach, cut.farthest, cut.tops_rise};
        return {std::min(now_.highest_from(same_above_), highest_then), lowest_then,
                now_.lowest_before(pieces_.size() - same_below_)};
    }

    /// The pieces whose bands may reach into [from, to), in their order.
    std::vector<const PieceLines*> pieces_in(double from, double to) const
    {
        std::vector<const PieceLines*> found;
        const auto [first, end] = now_.may_reach(from, to);
        for (std::size_t piece = first; piece < end; ++piece)
            if (now_.reaches(piece, from, to))
                found.push_back(&pieces_[piece]);
        return found;
    }

    /// The page before the edit that `page` is, moved, where there is one and another follows it.
    std::optional<std::size_t> page_moved_to(const PageBand& page) const
    {
        const std::vector<PageBand>& pages = before_.cut.map.pages;
        const double top = page.top - moved_;
        const auto at = std::ranges::lower_bound(pages, top, {}, &PageBand::top);
        if (at == pages.end() || at->top != top || at->bottom != page.bottom - moved_ ||
            at + 1 == pages.end())
            return std::nullopt;
        return static_cast<std::size_t>(at - pages.begin());
    }

    /// Writes the first glyphs of the pages [from_page, end_page), chosen anew.
    void write_first_glyphs(const PageMap& map, std::vector<PageBand>& bands, std::size_t from_page,
                            std::size_t end_page) const
    {
        if (from_page >= end_page)
            return;
        constexpr double kEndless = std::numeric_limits<double>::infinity();
        const double top = from_page == 0 ? -kEndless : bands[from_page].top - 1;
        const double bottom = end_page >= bands.size() ? kEndless : bands[end_page].top + 1;
        first_glyphs_of_pages(pieces_in(top, bottom), spec_, map, bands, from_page, end_page);
    }

    const LayoutResult& column_;
    const PageSpec& spec_;
    const CutBefore& before_;
    std::span<const PieceLines> pieces_;
    std::span<const PieceLines> earlier_;
    /// The runs of pieces taken over as one from the column before, where it is the one the engine took
    /// them from.
    std::span<const PieceTally::LinesTaken> lines_taken_;
    double body_;
    double lead_;
    ReachedPieces now_;
    double tallest_ = 0;
    double tallest_mark_ = 0;
    std::size_t same_above_ = 0;
    std::size_t same_below_ = 0;
    double moved_ = 0;
};

}  // namespace

PageCut cut_pages(const LayoutResult& column, const PageSpec& spec, const CutBefore* before)
{
    if (!before || !before->cut.patchable || before->cut.reach.size() != before->column.piece_lines.size() ||
        before->cut.map.pages.empty() || !same_geometry(spec, before->spec) || !all_in_pieces(column))
        return whole_cut(column, spec);
    return CutAgain(column, spec, *before).cut();
}

}  // namespace quorvel

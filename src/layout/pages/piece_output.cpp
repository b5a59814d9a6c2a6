/*
 * Works out what a piece added to a column's layout from the list lengths before and after it, and
 * condenses the records that the page breaks read into a summary measured from the piece's top.
 * `piece_lines_of` turns a `PieceStart`, taken before the piece is laid out, into stretches, and
 * `summary_counts` and `write_summary` read the records back through them. The counts size the
 * block that the writing then fills, so both need the same layout, lines and runs.
 */
#include "layout/pages/piece_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <span>
#include <utility>

#include "layout/spread_band.h"
#include "layout/ticks.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {

std::array<ListStretch, kPagedLists> paged_stretches(const LayoutResult& out,
                                                     const std::array<std::size_t, kPagedLists>& from)
{
    // The lengths have to be read before a later piece adds records, or its records would count as
    // this one's. A list that held 9 records before and holds 12 now gives first 9 and count 3.
    const std::array<std::size_t, kPagedLists> to = paged_list_sizes(out);
    std::array<ListStretch, kPagedLists> stretches{};
    for (std::size_t list = 0; list < kPagedLists; ++list)
        stretches[list] = {static_cast<std::uint32_t>(from[list]),
                           static_cast<std::uint32_t>(to[list] - from[list])};
    return stretches;
}

std::array<std::uint32_t, kWindowBoxLists> window_box_starts(const PieceStart& start)
{
    std::array<std::uint32_t, kWindowBoxLists> starts{};
    // The number runs on through both loops, so the role box lists follow the box lists and the
    // column handles take the place after them.
    std::size_t number = 0;
    for (const auto list : kPagedBoxLists)
        starts[number++] = static_cast<std::uint32_t>(start.box_lists[list_number(kBoxLists, list)]);
    for (const auto list : kPagedRoleBoxLists)
        starts[number++] = static_cast<std::uint32_t>(start.role_box_lists[list_number(kRoleBoxLists, list)]);
    starts[number] = static_cast<std::uint32_t>(start.column_handles);
    return starts;
}

std::shared_ptr<std::byte> shared_bytes(std::size_t size)
{
    // Rounded up to whole units: where a unit is 16 bytes, 40 bytes take 3 units. The memory is
    // not cleared, so each byte must be written before it is read.
    auto block = std::make_shared_for_overwrite<std::max_align_t[]>((size + sizeof(std::max_align_t) - 1) /
                                                                    sizeof(std::max_align_t));
    // Taken before the move below, which leaves `block` empty. The pointer answered shares
    // ownership of the array but points at its first byte.
    std::byte* const first = reinterpret_cast<std::byte*>(block.get());
    return {std::move(block), first};
}

PieceLines piece_lines_of(const LayoutResult& out, const PieceStart& start, double top)
{
    // The lengths before must stand in the order of `paged_list_sizes`, or one list's start would
    // be subtracted from another's length.
    return {.first_glyph = static_cast<std::uint32_t>(start.glyphs),
            .glyph_count = static_cast<std::uint32_t>(out.glyphs.size() - start.glyphs),
            .top = top,
            .stretches = paged_stretches(out, {start.line_starts, start.images, start.math,
                                               start.box_lists[kRulesList], start.box_lists[kTableRulesList],
                                               start.role_box_lists[kRoleRulesList]})};
}

namespace {

/// What a piece put out of one list of those the pages reckon with.
template <typename Records>
auto added(const Records& records, const PieceLines& lines, PagedList list)
{
    // The range holds iterators into the layout's own list, so it is good only until that list
    // grows.
    const ListStretch stretch = lines.stretches[static_cast<std::size_t>(list)];
    const auto first = records.begin() + static_cast<std::ptrdiff_t>(stretch.first);
    return std::ranges::subrange(first, first + static_cast<std::ptrdiff_t>(stretch.count));
}

bool across(const auto& box)
{
    // Strictly wider than high: a rule of 200 by 1 counts, while an upright one or a square does
    // not.
    return box.w > box.h;
}

}  // namespace

PieceSummary::Counts summary_counts(const LayoutResult& out, const PieceLines& lines,
                                    std::span<const BaselineRun> runs)
{
    // Uses the same test as `write_summary`, so that the room counted here is exactly what is
    // filled there.
    const auto count_across = [](const auto& boxes) {
        return static_cast<std::uint32_t>(
            std::ranges::count_if(boxes, [](const auto& box) { return across(box); }));
    };
    return {.runs = static_cast<std::uint32_t>(runs.size()),
            .line_starts = lines.stretches[static_cast<std::size_t>(PagedList::line_starts)].count,
            .pictures = lines.stretches[static_cast<std::size_t>(PagedList::images)].count,
            .formulas = lines.stretches[static_cast<std::size_t>(PagedList::math)].count,
            .across = {count_across(added(out.rules, lines, PagedList::rules)),
                       count_across(added(out.table_rules, lines, PagedList::table_rules)),
                       count_across(added(out.role_rules, lines, PagedList::role_rules))}};
}

void write_summary(PieceSummary& summary, const LayoutResult& out, const PieceLines& lines,
                   std::span<const BaselineRun> runs)
{
    const double top = lines.top;
    // Copied as they stand: the top is not taken off here, as it is from the records below.
    std::ranges::copy(runs, summary.runs().begin());
    std::ranges::transform(added(out.line_starts, lines, PagedList::line_starts),
                           summary.line_starts().begin(),
                           [&](const LineStart& line) { return line.y - top; });
    std::ranges::transform(added(out.images, lines, PagedList::images), summary.pictures().begin(),
                           [&](const PositionedImage& image) {
                               // Only whether the picture has a page width is kept, not the width
                               // itself.
                               return PieceSummary::Picture{.y = image.y - top,
                                                            .h = image.h,
                                                            .in_link = image.in_link,
                                                            .breaks_before = image.page_width > 0};
                           });
    std::ranges::transform(added(out.math, lines, PagedList::math), summary.formulas().begin(),
                           [&](const PositionedMath& formula) {
                               // The box's height and depth are multiplied by the formula's size
                               // first: size 10 and height 0.7 give 7, which then goes to ticks.
                               return PieceSummary::Formula{formula.y - top,
                                                            to_ticks(formula.size * formula.box->height),
                                                            to_ticks(formula.size * formula.box->depth)};
                           });
    // Each from the top down, as the page breaks read them: a table gives its border before the rules
    // between its rows.
    const auto keep_across = [&](const auto& boxes, std::span<PieceSummary::Across> kept) {
        // Writes without checking the room, so `kept` needs one place for each box that is across;
        // a place too many would be sorted in unwritten.
        auto at = kept.begin();
        for (const auto& box : boxes)
            if (across(box))
                *at++ = {box.y - top, box.h};
        // Orders by y, then by height where two marks share a y. A border's marks at 0 and 40
        // followed by a row rule at 20 become 0, 20, 40.
        const auto band = [](const PieceSummary::Across& mark) { return std::pair(mark.y, mark.h); };
        if (!std::ranges::is_sorted(kept, {}, band))
            std::ranges::sort(kept, {}, band);
    };
    // The numbers 0, 1 and 2 follow the order in which `summary_counts` fills `across`.
    keep_across(added(out.rules, lines, PagedList::rules), summary.across(0));
    keep_across(added(out.table_rules, lines, PagedList::table_rules), summary.across(1));
    keep_across(added(out.role_rules, lines, PagedList::role_rules), summary.across(2));
}

PieceSummary summary_of(const LayoutResult& out, const PieceLines& lines, std::span<const BaselineRun> runs)
{
    const PieceSummary::Counts counts = summary_counts(out, lines, runs);
    // The constructor puts the counts at the front of the block and begins the records' lifetimes,
    // so it has to come before the writing.
    PieceSummary summary(shared_bytes(PieceSummary::size_for(counts)), counts);
    write_summary(summary, out, lines, runs);
    return summary;
}

}  // namespace quorvel::flow

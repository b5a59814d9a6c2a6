/*
 * Keeps running counts, on a column, of how many records of each list its pieces account for, so
 * that comparing a count with the list's size tells whether the pieces hold all of it. Counts grow
 * piece by piece as pieces are laid out, or a stretch at a time from an earlier column's tally. A
 * count that can no longer be vouched for becomes `kUncounted` and stays so.
 */
#include "layout/piece_tally.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <span>

#include "layout/spread_band.h"

namespace quorvel {
namespace {

/// Adds `count` to a list's tally, which stays lost once it is.
void add_held(std::uint32_t& held, std::size_t count)
{
    // Adding to the mark itself would turn it into an ordinary number that might later match a
    // list's size.
    if (held != PieceTally::kUncounted)
        held += static_cast<std::uint32_t>(count);
}

/// Adds what was added to each list since `began` to its tally where `earlier` held all of that list in
/// its pieces, and loses the tally of the others.
template <std::size_t Lists>
void add_copied(std::array<std::uint32_t, Lists>& held, const std::array<std::uint32_t, Lists>& earlier_held,
                const std::array<std::uint32_t, Lists>& earlier_ends,
                const std::array<std::uint32_t, Lists>& began, const std::array<std::uint32_t, Lists>& ends,
                bool copied)
{
    for (std::size_t list = 0; list < Lists; ++list) {
        // With 10 of 10 records held earlier, a list grown from 4 to 9 adds 5. With 9 of 10 held,
        // the odd one may lie in the stretch, so the count is lost.
        if (copied && earlier_held[list] == earlier_ends[list])
            add_held(held[list], ends[list] - began[list]);
        else
            held[list] = PieceTally::kUncounted;
    }
}

}  // namespace

TalliedSizes tallied_sizes(const LayoutResult& column)
{
    TalliedSizes sizes{.paged = {static_cast<std::uint32_t>(column.line_starts.size()),
                                 static_cast<std::uint32_t>(column.images.size()),
                                 static_cast<std::uint32_t>(column.math.size()),
                                 static_cast<std::uint32_t>(column.rules.size()),
                                 static_cast<std::uint32_t>(column.table_rules.size()),
                                 static_cast<std::uint32_t>(column.role_rules.size())}};
    for_each_window_box_list(column, [&](const auto& records, std::size_t list) {
        sizes.boxes[list] = static_cast<std::uint32_t>(records.size());
    });
    return sizes;
}

// Call once the piece is last in `piece_lines` and its boxes are appended: what lies from
// `box_starts` to each list's end is counted as its own.
void tally_piece(LayoutResult& column, const std::array<std::uint32_t, kWindowBoxLists>& box_starts)
{
    PieceLines& lines = column.piece_lines.back();
    for (std::size_t list = 0; list < kWindowBoxLists; ++list)
        if ((kBoxStartAt[list] & 0x80) == 0)
            lines.other_box_starts[kBoxStartAt[list]] = box_starts[list];
    PieceTally& tally = column.piece_tally;
    if (lines.glyphs)
        tally.glyphs += lines.glyph_count;
    const bool holds = lines.glyph_count > 0 ||
                       std::ranges::any_of(lines.stretches, [](ListStretch s) { return s.count > 0; });
    // An empty piece needs neither summary nor packed glyphs; one other piece lacking either marks
    // the whole column.
    tally.unsummed = tally.unsummed || (holds && (!lines.summary || !lines.glyphs));
    for (std::size_t list = 0; list < kPagedLists; ++list)
        add_held(tally.paged[list], lines.stretches[list].count);
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double highest = kFar;
    double lowest = -kFar;
    for_each_window_box_list(column, [&](const auto& records, std::size_t list) {
        const auto added = std::ranges::subrange(
            records.begin() + static_cast<std::ptrdiff_t>(box_starts[list]), records.end());
        add_held(tally.boxes[list], added.size());
        for (const auto& box : added) {
            highest = std::min(highest, box.y);
            lowest = std::max(lowest, box.y + std::max(box.h, 0.0));
        }
    });
    // Still inverted when the piece added no boxes, which leaves the reach as it was.
    if (highest > lowest)
        return;
    // Rounded outwards, so that a sum of a piece's top and the reach stands beyond each of its boxes.
    tally.above = std::min(tally.above, std::floor(highest - lines.top) - 1);
    // With a top of 100 and a lowest edge of 110.5, this gives 11 + 1 = 12.
    tally.below = std::max(tally.below, std::ceil(lowest - lines.top) + 1);
}

// `began` holds the sizes from before the stretch was appended, so this must run after it.
void tally_stretch(LayoutResult& column, const LayoutResult& earlier, const TalliedSizes& earlier_ends,
                   const TalliedSizes& began, bool copied, std::uint32_t glyphs)
{
    PieceTally& tally = column.piece_tally;
    tally.glyphs += glyphs;
    const PieceTally& before = earlier.piece_tally;
    const TalliedSizes ends = tallied_sizes(column);
    copied = copied && before.counted;
    add_copied(tally.paged, before.paged, earlier_ends.paged, began.paged, ends.paged, copied);
    add_copied(tally.boxes, before.boxes, earlier_ends.boxes, began.boxes, ends.boxes, copied);
    tally.unsummed = tally.unsummed || before.unsummed;
    // The earlier reach is taken whole, so it may be wider than the stretch needs.
    tally.above = std::min(tally.above, before.above);
    tally.below = std::max(tally.below, before.below);
}

bool pieces_hold_all(const LayoutResult& column, std::size_t list)
{
    const PieceTally& tally = column.piece_tally;
    return tally.counted && tally.boxes[list] == tallied_sizes(column).boxes[list];
}

// No value means nothing was tallied; false may also mean that a count was lost, not that a record
// lies outside the pieces.
std::optional<bool> tally_holds_all(const LayoutResult& column)
{
    const PieceTally& tally = column.piece_tally;
    if (!tally.counted)
        return std::nullopt;
    return !tally.unsummed && tally.paged == tallied_sizes(column).paged;
}

}  // namespace quorvel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "layout/layout_result.h"

// What the pieces of a long column hold, tallied as the pieces are put out: whether they hold every record
// that the page breaks read, and where their boxes stand, so that a window reads only the boxes of the
// pieces near its pages.

namespace quorvel {

/// How long each list that the tally counts is.
struct TalliedSizes {
    std::array<std::uint32_t, kPagedLists> paged{};
    std::array<std::uint32_t, kWindowBoxLists> boxes{};
};

TalliedSizes tallied_sizes(const LayoutResult& column);

/// Tallies the piece last put out, with its summary, whose records of the lists of boxes that a window
/// places begin at `box_starts` and run to the ends of the lists: notes where they begin, counts them with
/// its records of the lists of `PagedList`, and widens the reach of the column's boxes by theirs.
void tally_piece(LayoutResult& column, const std::array<std::uint32_t, kWindowBoxLists>& box_starts);

/// Tallies a stretch of pieces whose lines and records were copied as they stood from `earlier`, whose lists
/// were as long as `earlier_sizes` says before the copy, their records from `began` to the ends of the lists,
/// and their own glyphs, `glyphs` of them. Where `earlier`'s pieces held all of a list, the records copied
/// are the stretch's; else, or where the records were not copied as they stood (`copied` false), the list's
/// count is lost. The reach of `earlier`'s boxes bounds theirs.
void tally_stretch(LayoutResult& column, const LayoutResult& earlier, const TalliedSizes& earlier_sizes,
                   const TalliedSizes& began, bool copied, std::uint32_t glyphs);

/// Whether the column's pieces hold every record of the list of boxes numbered `list` among those a window
/// places, each piece's following those of the pieces before it.
bool pieces_hold_all(const LayoutResult& column, std::size_t list);

/// Whether the tally tells that every record of each list of `PagedList` stands in a piece, each piece's
/// following those before it, and that every piece that holds any has its summary and glyphs; nullopt
/// where the column was not tallied.
std::optional<bool> tally_holds_all(const LayoutResult& column);

}  // namespace quorvel

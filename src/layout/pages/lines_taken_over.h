#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/layout_result.h"
#include "layout/piece_tally.h"

// The lines for the pages of a stretch of pieces that a column takes over from the column before: numbered
// as the new column numbers them, written over the lines it holds where those are the same, and noted in
// the tally where they stand at the same numbers.

namespace quorvel::flow {

/// Where the lines of a stretch taken over are numbered from in the column that takes them.
struct LinesNumbered {
    std::uint32_t first_glyph = 0;
    std::uint32_t loose_before = 0;
    std::uint32_t link_base = 0;
};

/// Of the lines of a stretch taken over, those only numbered, of them those that stood numbered as they were
/// to be, and those moved out of the held room.
struct LinesWritten {
    std::size_t only_numbered = 0;
    std::size_t as_numbered = 0;
    std::size_t moved = 0;
};

/// Appends `lines`, taken over from `earlier`, the column before, at the same numbers, to `to`, numbered from
/// `numbered`, which it leaves after them. Those that find a line of `held` at the place they take are
/// written over it: where it holds the same glyphs and summary, as the spent column's line of a piece that no
/// edit reached does, writing counts no hold up. Where the stretch is most of `held` from its place on, as
/// each stretch of a letter in a long run of pieces is, `to` takes the room of `held` over with its lines in
/// place and writes its own few before the stretch over those there: `held` is left the room that `to` had,
/// and the held lines after the stretch stand past the end of `to`, where a later stretch of the pass is
/// written over them as they stand. So no stretch's lines are moved, and none are emptied later. Elsewhere
/// the lines written over in `held` are moved in from there. Where `held` holds the lines of the column that
/// `earlier` took runs of lines over from, the lines of those runs stand in it as they stand in `earlier`,
/// but those an earlier stretch of the pass took out, which stand before this one's, and are only numbered.
LinesWritten append_lines_taken_over(StandingList<PieceLines>& to, std::span<const PieceLines> lines,
                                     const LayoutResult& earlier, HeldLines* held, LinesNumbered& numbered);

/// Notes that the `count` pieces' lines from `first` were taken over as one from the column of generation
/// `earlier`, where they stood at the same numbers.
void note_lines_taken(PieceTally& tally, std::uint64_t earlier, std::size_t first, std::size_t count);

}  // namespace quorvel::flow

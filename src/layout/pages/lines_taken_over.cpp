#include "layout/pages/lines_taken_over.h"

#include <algorithm>
#include <iterator>

namespace quorvel::flow {
namespace {

/// Numbers a line taken over from the column before as the column that takes it numbers it.
[[gnu::always_inline]] inline void number_line_taken_over(PieceLines& line, LinesNumbered& numbered)
{
    line.first_glyph = numbered.first_glyph;
    line.loose_before = numbered.loose_before;
    line.link_base = numbered.link_base;
    numbered.first_glyph += line.glyph_count;
}

/// Writes the line `from`, taken over from the column before, over `to`, numbered as the column numbers it;
/// the holds that `to` has of the same glyphs and summary are kept rather than counted again.
[[gnu::always_inline]] inline void write_line_taken_over(PieceLines& to, const PieceLines& from,
                                                         LinesNumbered& numbered)
{
    to = from;
    number_line_taken_over(to, numbered);
}

/// Writes `lines`, taken over from the column before, over the lines of `to` from `at` on, numbered from
/// `numbered`. Those that `alike` holds, the runs of lines that stand in `to` as they stand in `lines` but
/// for how they are numbered, are only numbered: how many those are.
std::size_t write_lines_taken_over(std::vector<PieceLines>& to, std::size_t at,
                                   std::span<const PieceLines> lines,
                                   std::span<const PieceTally::LinesTaken> alike, LinesNumbered& numbered)
{
    // Numbered in registers and written back once: every line of a long stretch passes through here.
    LinesNumbered numbering = numbered;
    const std::span<PieceLines> written = std::span(to).subspan(at, lines.size());
    std::size_t line = 0;
    std::size_t only_numbered = 0;
    for (const PieceTally::LinesTaken& run : alike) {
        const std::size_t run_end = std::size_t{run.first} + run.count;
        if (run_end <= at + line)
            continue;
        if (run.first >= at + lines.size())
            break;
        for (const std::size_t end = std::max<std::size_t>(run.first, at + line) - at; line < end; ++line)
            write_line_taken_over(written[line], lines[line], numbering);
        const std::size_t end = std::min(run_end - at, lines.size());
        only_numbered += end - line;
        for (; line < end; ++line)
            number_line_taken_over(written[line], numbering);
    }
    for (; line < lines.size(); ++line)
        write_line_taken_over(written[line], lines[line], numbering);
    numbered = numbering;
    return only_numbered;
}

}  // namespace

/// Appends `lines`, taken over from `earlier`, the column before, at the same numbers, to `to`, numbered from
/// `numbered`, which it leaves after them. Those that find a line of `held` at the place they take are
/// written over it and moved in from there: where it holds the same glyphs and summary, as the spent column's
/// line of a piece that no edit reached does, writing counts no hold up, and the line moved out leaves none
/// for the emptying of `held` to count down. Where the stretch is most of `held`, as a letter at the start or
/// the end of a long run of pieces leaves it, `to` takes the room of `held` over with its lines in place and
/// writes its own few over those there, so that the stretch's lines are neither moved nor emptied later:
/// `held` is left the room that `to` had, holding what is left of its lines, which no later stretch of the
/// pass finds. Where `held` holds the lines of the column that `earlier` took runs of lines over from, the
/// lines of those runs stand in it as they stand in `earlier`, but those an earlier stretch of the pass took
/// out, which stand before this one's, and are only numbered: how many those are.
std::size_t append_lines_taken_over(std::vector<PieceLines>& to, std::span<const PieceLines> lines,
                                    const LayoutResult& earlier, HeldLines* held, LinesNumbered& numbered)
{
    const std::size_t at = to.size();
    const std::size_t from_held =
        held && held->lines.size() > at ? std::min(lines.size(), held->lines.size() - at) : 0;
    // The lines of the held room before and after the stretch are written over or let go one at a time.
    constexpr std::size_t kLinesBesideWeigh = 8;
    const PieceTally& tally = earlier.piece_tally;
    const bool held_taken_from =
        from_held > 0 && held->generation != 0 && tally.lines_taken_from == held->generation;
    const auto alike =
        held_taken_from ? std::span(tally.lines_taken) : std::span<const PieceTally::LinesTaken>{};
    if (from_held == lines.size() && from_held > 0 &&
        kLinesBesideWeigh * std::max(at, held->lines.size() - at - from_held) <= from_held) {
        held->generation = 0;
        to.swap(held->lines);
        std::move(held->lines.begin(), held->lines.end(), to.begin());
        to.resize(at + from_held);
        return write_lines_taken_over(to, at, lines, alike, numbered);
    }
    std::size_t only_numbered = 0;
    if (from_held > 0) {
        // The lines moved out stand before any that a later stretch of the pass takes: those are left as
        // the column spent left them.
        only_numbered = write_lines_taken_over(held->lines, at, lines.first(from_held), alike, numbered);
        const auto first = held->lines.begin() + static_cast<std::ptrdiff_t>(at);
        to.insert(to.end(), std::make_move_iterator(first),
                  std::make_move_iterator(first + static_cast<std::ptrdiff_t>(from_held)));
    }
    const std::size_t copied_from = to.size();
    to.insert(to.end(), lines.begin() + static_cast<std::ptrdiff_t>(from_held), lines.end());
    for (PieceLines& line : std::span(to).subspan(copied_from))
        number_line_taken_over(line, numbered);
    return only_numbered;
}

/// Notes that the `count` pieces' lines from `first` were taken over as one from the column of generation
/// `earlier`, where they stood at the same numbers.
void note_lines_taken(PieceTally& tally, std::uint64_t earlier, std::size_t first, std::size_t count)
{
    if (tally.lines_taken_from != earlier) {
        tally.lines_taken.clear();
        tally.lines_taken_from = earlier;
    }
    tally.lines_taken.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)});
}

}  // namespace quorvel::flow

#include "layout/pages/lines_taken_over.h"

#include <algorithm>
#include <utility>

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

/// Whether the lines `run` are numbered already as `numbered` would number them, one after another; if so,
/// leaves `numbered` after them. A column numbers its lines' glyphs in their order, with its own glyphs and
/// links before each line counted in numbers that never fall, so that where those counts are the same at
/// both ends of the run and its first line begins where it is to, every line of it does: as the lines held
/// above a letter, or above a letter at the end, stand as they stood two columns before.
bool numbered_as_they_stand(std::span<const PieceLines> run, LinesNumbered& numbered)
{
    const PieceLines& first = run.front();
    const PieceLines& last = run.back();
    if (first.first_glyph != numbered.first_glyph || first.loose_before != numbered.loose_before ||
        first.link_base != numbered.link_base || last.loose_before != first.loose_before ||
        last.link_base != first.link_base)
        return false;
    numbered.first_glyph = last.first_glyph + last.glyph_count;
    return true;
}

/// Writes `lines`, taken over from the column before, over the lines of `to` from `at` on, numbered from
/// `numbered`. Those that `alike` holds, the runs of lines that stand in `to` as they stand in `lines` but
/// for how they are numbered, are only numbered, or left as they stand where they stand numbered so already.
LinesWritten write_lines_taken_over(std::span<PieceLines> to, std::size_t at,
                                    std::span<const PieceLines> lines,
                                    std::span<const PieceTally::LinesTaken> alike, LinesNumbered& numbered)
{
    // Numbered in registers and written back once: every line of a long stretch passes through here.
    LinesNumbered numbering = numbered;
    const std::span<PieceLines> written = to.subspan(at, lines.size());
    std::size_t line = 0;
    LinesWritten counted;
    for (const PieceTally::LinesTaken& run : alike) {
        const std::size_t run_end = std::size_t{run.first} + run.count;
        if (run_end <= at + line)
            continue;
        if (run.first >= at + lines.size())
            break;
        for (const std::size_t end = std::max<std::size_t>(run.first, at + line) - at; line < end; ++line)
            write_line_taken_over(written[line], lines[line], numbering);
        const std::size_t end = std::min(run_end - at, lines.size());
        counted.only_numbered += end - line;
        if (end > line && numbered_as_they_stand(written.subspan(line, end - line), numbering)) {
            counted.as_numbered += end - line;
            line = end;
            continue;
        }
        for (; line < end; ++line)
            number_line_taken_over(written[line], numbering);
    }
    for (; line < lines.size(); ++line)
        write_line_taken_over(written[line], lines[line], numbering);
    numbered = numbering;
    return counted;
}

}  // namespace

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
                                     const LayoutResult& earlier, HeldLines* held, LinesNumbered& numbered)
{
    const std::size_t at = to.size();
    const PieceTally& tally = earlier.piece_tally;
    const auto alike_in = [&tally](std::uint64_t held_generation) {
        return held_generation != 0 && tally.lines_taken_from == held_generation
                   ? std::span(tally.lines_taken)
                   : std::span<const PieceTally::LinesTaken>{};
    };
    // Where the column took the held room over, the held lines after those it wrote stand where they stood.
    if (held && held->standing_in == &to && !lines.empty() && to.standing().size() >= lines.size()) {
        to.take_standing(lines.size());
        return write_lines_taken_over(to, at, lines, alike_in(held->standing_generation), numbered);
    }
    const std::size_t from_held =
        held && held->lines.size() > at ? std::min(lines.size(), held->lines.size() - at) : 0;
    // The column's own lines before the stretch are moved into the held room one at a time; those held after
    // it are left standing for the stretches after this one.
    constexpr std::size_t kLinesBeforeWeigh = 8;
    if (from_held == lines.size() && from_held > 0 && kLinesBeforeWeigh * at <= from_held) {
        const std::uint64_t held_generation = std::exchange(held->generation, 0);
        const std::size_t held_count = held->lines.size();
        to.swap(held->lines);
        std::move(held->lines.begin(), held->lines.end(), to.begin());
        // What still stood past the held lines is older than the column held, and holds its glyphs for
        // nothing.
        to.let_go_from(held_count);
        to.end_at(at + from_held);
        held->standing_in = &to;
        held->standing_generation = held_generation;
        return write_lines_taken_over(to, at, lines, alike_in(held_generation), numbered);
    }
    LinesWritten written;
    if (from_held > 0) {
        // The lines moved out stand before any that a later stretch of the pass takes: those are left as
        // the column spent left them.
        written = write_lines_taken_over(held->lines, at, lines.first(from_held), alike_in(held->generation),
                                         numbered);
        written.moved = from_held;
        for (PieceLines& line : std::span(held->lines).subspan(at, from_held))
            to.push_back(std::move(line));
    }
    const std::size_t copied_from = to.size();
    to.append(lines.subspan(from_held));
    for (PieceLines& line : std::span(to).subspan(copied_from))
        number_line_taken_over(line, numbered);
    return written;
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

enum class LineEnding : std::uint8_t {
    Wrapped,  ///< The next word did not fit.
    Cut,      ///< In the middle of a word that is wider than a whole line.
    Final,    ///< At a line break, or with the text.
};

/// Which lines end with the mark that the text goes on in the next.
enum class WrapMarks : std::uint8_t {
    AtCuts,       ///< Only those that end within a word.
    AtEveryWrap,  ///< Every line that does not end at a line break.
};

struct LineBreak {
    std::size_t length = 0;  ///< In characters, with trailing spaces and the line break.
    LineEnding ending = LineEnding::Final;
    /// A cut whose characters, and the first of the next line, are all of one width, one font and one
    /// length in bytes, as CJK set as one word is: a line cut from any of them is as long. Only a table of
    /// lines tells it, and only of the lines it broke from their characters.
    bool even = false;
};

/// The most characters that take no room, such as joiners, marks that sit on the letter before or
/// zero-width spaces, that a line holds: past them a word is cut as one wider than the line, so that a long
/// run of them makes many short lines rather than one of millions of glyphs. Where a word may overrun its
/// line uncut, as in the narrowest forms of a cell, they are not counted.
inline constexpr std::size_t kMostRoomlessOnLine = 256;

/// How much of the text, which must not be empty, goes on a line of this width: at least one character. A
/// line that is to end with a mark leaves room for it. Where `rooms` is given, it is narrowed to the widths
/// of line in which the line breaks at the same place.
LineBreak break_line(const Pass& pass, std::span<const TextChar> text, double width, WrapMarks marks,
                     BreakRooms* rooms = nullptr);

/// Code marks every line that goes on in the next, since there a line break is part of the text; prose
/// marks only the words that it cuts.
WrapMarks wrap_marks(const Paragraph& paragraph);

bool shows_wrap_mark(LineEnding ending, WrapMarks marks);

/// The arrow that shows the text to go on in the next line.
char32_t cut_mark(const Font& font);

}  // namespace quorvel::flow

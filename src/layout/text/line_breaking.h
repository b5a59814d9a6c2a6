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

struct LineBreak {
    std::size_t length = 0;  ///< In characters, with trailing spaces and the line break.
    LineEnding ending = LineEnding::Final;
};

/// How much of the text, which must not be empty, goes on a line of this width: at least one character.
LineBreak break_line(const Pass& pass, std::span<const TextChar> text, float width);

/// The arrow that shows a word to go on in the next line.
char32_t cut_mark(const Font& font);

}  // namespace quorvel::flow

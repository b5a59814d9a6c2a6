#pragma once

#include <string>
#include <string_view>

// The formulas of word-processing documents, written in their own math markup.

namespace quorvel {

/// The presentation MathML of the content of a formula element (`m:oMath`): fractions, scripts, roots,
/// delimiters, operators with limits, accents, bars, functions, matrices and equation arrays. Structures
/// it does not know give their text.
std::string office_math_to_mathml(std::string_view formula);

/// HTML that carries a formula's TeX to the HTML reader; empty for a blank formula.
std::string tex_script(std::string_view tex, bool display);

}  // namespace quorvel

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "typeset/math/math_node.h"

namespace quorvel {

struct MathParse {
    MathNode root;      ///< A list of all that could be read, even after an error.
    std::string error;  ///< The first fault met; empty when there was none.
    /// Where a bound on the size of a formula held, and so part of it was left out: what its place says
    /// instead of it. Empty when none held.
    std::string notice;
};

/// Reads the TeX source of one formula. Any text is accepted, and the depth and size of the tree are bounded.
/// A long one may be given up through `check`.
MathParse parse_math(std::string_view text, const MathWorkCheck& check = {});

/// What takes the items of a formula's top row, one by one and in order, as they are read.
using MathRowSink = std::function<void(MathNode&&)>;

/// Whether a source can be read a row at a time: it holds no `\over` or kin, which would make all that came
/// before it in its row a numerator.
bool reads_as_row(std::string_view text);

/// Reads a formula as `parse_math` does, but hands the items of its top row to `row` as they are read rather
/// than keeping them, so that the tree of a long formula never stands whole: the root answered holds none.
/// Only for a source that `reads_as_row`.
MathParse parse_math_row(std::string_view text, const MathRowSink& row, const MathWorkCheck& check = {});

}  // namespace quorvel

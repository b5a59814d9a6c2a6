#pragma once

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

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// One element of a formula. It refers to the text that it was read from.
struct MathmlElement {
    std::string name;  ///< In lower case, without a namespace prefix.
    std::string_view attrs;
    std::string text;  ///< All the text directly within it, decoded.
    std::vector<MathmlElement> children;
};

/// Reads any text into the children of a nameless element, leaving out comments and CDATA sections.
/// Elements nested too deeply become children of the deepest one.
MathmlElement read_mathml(std::string_view mathml);

}  // namespace quorvel

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/html/tag_walk.h"

namespace quorvel {

/// Whether a formula stands within the line or on one of its own.
enum class MathPlacement { Inline, Display };

/// The placement of the formula that a start tag announces: MathML, TeX in a script, or the wrapper that a
/// page's math renderer left. Nothing for any other element.
std::optional<MathPlacement> math_placement(const TagRef& tag);

/// The TeX of such an element, given its content with the end tag; empty when it has none.
std::string formula_of(const TagRef& tag, std::string_view content);

/// The TeX that an element carries in an annotation or an attribute, or else that of its MathML.
std::string math_tex_source(std::string_view attrs, std::string_view content);

}  // namespace quorvel

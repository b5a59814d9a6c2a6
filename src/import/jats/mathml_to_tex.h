#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The TeX source for presentation MathML, with or without its math element or a namespace prefix.
/// Any text is accepted; annotations and whatever lies outside token elements give nothing.
std::string mathml_to_tex(std::string_view mathml);

}  // namespace quorvel

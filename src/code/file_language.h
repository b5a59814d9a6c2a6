#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The canonical name of the language that a code fence, an HTML class or a setting names; empty for none.
std::string code_language(std::string_view tag);

}  // namespace quorvel

#pragma once

#include <string_view>

namespace quorvel {

/// What a link leads to, in a word or two for people: "Anchor", "Gemini", "Web", and at last "Document".
std::string_view link_kind_label(std::string_view target);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// What a language calls itself.
std::string language_name(std::string_view code);
std::string language_english_name(std::string_view code);

/// The valid codes of a typed list, in order and each once.
std::vector<std::string> parse_language_list(std::string_view text);

/// The value of an Accept-Language header.
std::string accept_language_value(const std::vector<std::string>& codes);

}  // namespace quorvel

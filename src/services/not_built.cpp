// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "services/discovery/languages.h"

namespace quorvel {

// services/discovery/languages.h

std::string language_name(std::string_view)
{
    return {};
}

std::vector<std::string> parse_language_list(std::string_view)
{
    return {};
}

std::string language_english_name(std::string_view)
{
    return {};
}

}  // namespace quorvel

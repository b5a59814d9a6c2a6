#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "code/code_token.h"

namespace quorvel {

/// A range of bytes in one highlight class.
struct HighlightToken {
    std::size_t start = 0;
    std::size_t end = 0;
    CodeToken cls = CodeToken::Plain;

    bool operator==(const HighlightToken&) const = default;
};

/// The tokens of any text, in order and in linear time; what they leave out is plain. `lang` is any tag
/// that `code_language` knows, and an unknown one gives no tokens.
std::vector<HighlightToken> highlight_code(std::string_view lang, std::string_view text);

/// The class of each character of the text; empty for an unknown language.
std::vector<CodeToken> code_token_classes(std::string_view lang, std::string_view text);

}  // namespace quorvel

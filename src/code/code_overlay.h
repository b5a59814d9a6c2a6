#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "code/code_token.h"
#include "document/node.h"

namespace quorvel {

/// What a language server says of one code block, over and above the lexer.
struct CodeOverlay {
    std::size_t text_hash = 0;       ///< `code_text_hash` of the text that it was made for.
    std::vector<CodeToken> classes;  ///< One for each character.
};

using CodeOverlays = std::unordered_map<NodeId, CodeOverlay>;

/// Tells one version of a code block's plain text from another, within one run of the program.
inline std::size_t code_text_hash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

}  // namespace quorvel

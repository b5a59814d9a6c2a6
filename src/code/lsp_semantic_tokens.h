#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "code/code_overlay.h"
#include "code/code_token.h"
#include "document/document.h"
#include "foundation/json.h"

// From the highlighting that a language server reports to the classes of the characters of code blocks.

namespace quorvel::lsp {

/// A stretch of one line. Lines count from 0; `character` and `length` are in UTF-16 units.
struct SemanticToken {
    std::uint32_t line = 0;
    std::uint32_t character = 0;
    std::uint32_t length = 0;
    std::uint32_t type = 0;  ///< An index into the server's legend.

    bool operator==(const SemanticToken&) const = default;
};

/// The names of the token types that have a highlight class.
std::vector<std::string_view> semantic_token_types();

/// The class of each token type that the result of "initialize" announces; empty when it announces none.
std::vector<CodeToken> semantic_legend(const Json* result);

/// The tokens in the result of "textDocument/semanticTokens/full", in the order of the text.
std::vector<SemanticToken> parse_semantic_tokens(const Json* result);

/// An overlay for each code block that has tokens, which refer to the document's `serialize_plain_text`.
CodeOverlays semantic_overlays(const Document& doc, const std::vector<SemanticToken>& tokens,
                               const std::vector<CodeToken>& legend);

}  // namespace quorvel::lsp

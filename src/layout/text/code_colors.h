#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "code/code_token.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {

/// What the lexer made of one state of a code block.
struct CodeClasses {
    Stamp stamp = 0;
    std::size_t text_hash = 0;
    std::vector<std::size_t> span_starts{};  ///< How many characters lie before each span.
    std::vector<CodeToken> classes{};        ///< One for each character; none for an unknown language.
};

/// Colours the glyphs of a code block by syntax class. Links keep their colour.
void highlight_code_glyphs(Pass& pass, const Node& code, std::span<PositionedGlyph> glyphs);

}  // namespace quorvel::flow

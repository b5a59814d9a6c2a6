#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "code/code_token.h"
#include "code/kept_highlight.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {

/// What the lexer made of one state of a code block, kept to be brought to its next state.
struct CodeClasses {
    Stamp stamp = 0;
    std::optional<std::size_t> text_hash{};  ///< Of the block's text, once a language server's classes ask.
    std::vector<std::size_t> span_starts{};  ///< How many characters lie before each span.
    KeptHighlight highlight{};
};

/// Colours the glyphs of a code block by syntax class. Links keep their colour.
void highlight_code_glyphs(Pass& pass, const NodeView& code, std::span<PositionedGlyph> glyphs);

}  // namespace quorvel::flow

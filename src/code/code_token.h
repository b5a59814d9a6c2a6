#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

/// The highlight class of source code. Only a language server tells the last three apart from plain text.
enum class CodeToken : std::uint8_t {
    Plain,
    Keyword,
    Type,
    String,
    Comment,
    Number,
    Preprocessor,
    Function,
    Variable,
    Parameter,
};
inline constexpr std::size_t kCodeTokenCount = static_cast<std::size_t>(CodeToken::Parameter) + 1;

}  // namespace quorvel

#pragma once

#include <cstddef>
#include <string_view>

#include "code/language_table.h"

// The lexer's rules for comments and strings. Each measures, in bytes, the construct that `text` begins
// with, and answers 0 when it begins with none. An unclosed construct is as long as it may be.

namespace quorvel::lexing {

/// `previous` is the byte before the text, a line feed at the start of a line.
std::size_t comment_size(const Lang& lang, std::string_view text, char previous);

/// A string in quotes or in long brackets.
std::size_t string_size(const Lang& lang, std::string_view text);

/// A string whose prefix, as in `u8"a"` or `r#"a"#`, is the first `word_size` bytes of the text.
std::size_t prefixed_string_size(const Lang& lang, std::string_view text, std::size_t word_size);

}  // namespace quorvel::lexing

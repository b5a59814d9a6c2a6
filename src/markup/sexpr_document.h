#pragma once

#include <string_view>

#include "document/document.h"

// A document as one S-expression, such as `(doc :title "Hi" (p "plain " (em "stressed")))`.
// The format is only ever read.

namespace quorvel {

/// Reads the first expression of any bytes. An unknown element becomes a paragraph that shows its word.
Document parse_sexpr(std::string_view text);

/// Whether the text opens with "(", after any white space and comments.
bool looks_like_sexpr(std::string_view text);

/// Whether the path ends in ".sexp", ".tavix" or ".ss".
bool path_uses_sexpr(std::string_view path);

}  // namespace quorvel

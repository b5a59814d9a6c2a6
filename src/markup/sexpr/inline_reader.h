#pragma once

#include <string_view>

#include "document/node.h"
#include "markup/sexpr/arguments.h"

namespace quorvel::sexpr {

/// Whether the word names a kind of run, as "em" and "img" do.
bool is_inline_word(std::string_view word);

/// Appends the runs of a string, a bare word or an inline element. Anything else gives none.
void append_inline(InlineSpans& spans, const SExpr& value);

/// Likewise for each item that is neither a keyword nor the value of one.
void append_inlines(InlineSpans& spans, Items items);

}  // namespace quorvel::sexpr

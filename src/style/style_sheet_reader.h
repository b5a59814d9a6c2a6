#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "foundation/sexpr.h"
#include "style/doc_style.h"

// Reading a sheet never fails: each problem adds to the style's warnings, and the next property is read.

namespace quorvel {

/// The head of a list that wraps all the forms of a sheet.
inline constexpr std::string_view kStyleSheetWord = "stylesheet";

/// The forms of a sheet, whether they stand at the top level or within one `(stylesheet ...)`.
std::vector<SExpr> sheet_forms(std::string_view text);

/// Applies forms to a style as it is. Warnings begin with `source`, and `inherit` is not followed.
void apply_forms(DocStyle& style, std::span<const SExpr> forms, std::string_view source);

/// Applies the `sheet_forms` of a text.
void apply_style_source(DocStyle& style, std::string_view text, std::string_view source);

/// Applies one of a style's variants to the style itself; false when it has none of that name.
bool apply_style_variant(DocStyle& style, std::string_view name);

}  // namespace quorvel

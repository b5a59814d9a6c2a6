#pragma once

#include <optional>
#include <string_view>

#include "typeset/math/math_node.h"

namespace quorvel::tex {

/// A character of a formula and the class of its atom.
struct Symbol {
    char32_t cp = 0;
    MathClass cls = MathClass::Ord;
};

/// The symbol that a command such as "alpha" or "leq" stands for.
std::optional<Symbol> find_symbol(std::string_view name);

/// The symbol that a character of the source stands for: a hyphen is a minus sign, and binary.
Symbol symbol_of_character(char32_t cp);

/// The struck-through form that Unicode has for a relation.
std::optional<char32_t> negated_form(char32_t cp);

}  // namespace quorvel::tex

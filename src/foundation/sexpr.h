#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class SExprKind : std::uint8_t { List, Atom, String };

/// One S-expression: a list in parentheses, a bare atom or a quoted string.
struct SExpr {
    SExprKind kind = SExprKind::List;
    /// An atom's bytes or a string's contents, escapes decoded; empty for a list.
    std::string text;
    /// A list's elements.
    std::vector<SExpr> children;
    /// Whether the list holds the elements of lists nested too deep to keep (`kMaxSExprDepth`) in their
    /// place, so that its own shape says nothing of theirs.
    bool flattened = false;

    bool is_list() const { return kind == SExprKind::List; }
    bool is_atom() const { return kind == SExprKind::Atom; }
    bool is_string() const { return kind == SExprKind::String; }

    /// The atom that a list begins with, "colour" in `(colour 0 0 0)`; otherwise empty.
    std::string_view head() const;

    /// The elements of a list after its first.
    std::span<const SExpr> arguments() const;
};

/// How deep lists nest. The elements of any deeper list join the list at this level.
inline constexpr int kMaxSExprDepth = 200;

/// Reads expressions one at a time. It accepts any bytes: the end of the text closes whatever is open.
struct SExprParser {
    std::string_view text;
    /// The next unread byte.
    std::size_t pos = 0;

    /// Reads the next expression. At the end, or at a ")" (which stays unread), it is an empty atom.
    SExpr parse_one();

    /// Steps over whitespace, comments and stray ")" bytes, and tells whether an expression follows.
    bool skip_to_next_form();
};

/// Every top-level expression of a text.
std::vector<SExpr> sexpr_parse_all(std::string_view text);

/// Appends the text as a quoted string that reads back as it stands, on one line: quotes, backslashes, tabs
/// and line feeds are escaped. It adds to `out` rather than returning, so that a secret leaves no copy.
void sexpr_append_string(std::string& out, std::string_view text);

/// The integer that an atom or a string begins with; `fallback` when there is none or it does not fit.
int sexpr_int(const SExpr& value, int fallback);

/// False for the atoms "#f" and "false", true for any other atom, and `fallback` for a list or a string.
bool sexpr_bool(const SExpr& value, bool fallback);

}  // namespace quorvel

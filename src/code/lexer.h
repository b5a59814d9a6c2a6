#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_token.h"

namespace quorvel {

/// A range of bytes in one highlight class.
struct HighlightToken {
    std::size_t start = 0;
    std::size_t end = 0;
    CodeToken cls = CodeToken::Plain;

    bool operator==(const HighlightToken&) const = default;
};

/// The tokens of any text, in order and in linear time; what they leave out is plain. `lang` is any tag
/// that `code_language` knows, and an unknown one gives no tokens.
std::vector<HighlightToken> highlight_code(std::string_view lang, std::string_view text);

/// The class of each character of the text; empty for an unknown language.
std::vector<CodeToken> code_token_classes(std::string_view lang, std::string_view text);

/// A line start inside a comment or a string that runs across it, by byte offset, and the opening that
/// lexing from there goes on after: the token's first line, or a nested comment's opener as many times as
/// the comment is deep there, as the index of one of `LexedLines::openings`.
struct InsideLine {
    std::size_t at = 0;
    std::size_t opening = 0;
};

/// What lexing a text found: the class of each character, as `code_token_classes` gives them, the byte
/// offsets of the line starts that no token runs across, 0 first, and the line starts inside tokens. Lexing
/// a text that begins at one of the first gives what the whole text gives from there on, so far as that
/// line start stays outside every token; lexing one that begins at one of the last, after its opening, the
/// same so far as the line start stays inside the token. Empty for an unknown language.
struct LexedLines {
    std::vector<CodeToken> classes{};
    std::vector<std::size_t> fresh_lines{};
    std::vector<InsideLine> inside_lines{};
    std::vector<std::string> openings{};
};

/// With an `opening`, `text` goes on from a line start inside the token that the opening and a line feed
/// begin, and what is answered is of `text` alone.
LexedLines lex_lines(std::string_view lang, std::string_view text, std::string_view opening = {});

/// More than any lexer rule reads past a construct's opening to tell whether it opens: lexing a text cut this
/// far past a line start gives the line starts that lexing it whole gives up to there.
inline constexpr std::size_t kLexerLookAhead = 64;

/// The line starts of `lex_lines` alone, found without keeping a token; none for an unknown language.
std::optional<std::vector<std::size_t>> fresh_line_starts(std::string_view lang, std::string_view text);

}  // namespace quorvel

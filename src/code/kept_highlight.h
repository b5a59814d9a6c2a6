#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_token.h"
#include "code/lexer.h"
#include "document/span_text.h"

namespace quorvel {

/// The classes of one text in one language, read as far as they are asked for and kept between its edits.
///
/// The text is lexed from its start only as far as the characters asked for reach, to a line start; what
/// lies after it is not read until asked for. An edit relexes from the last line start kept before it, and
/// only until the lexer meets a kept line start again in the state it met it before, outside every token or
/// inside one of the same opening, or where lexing had stopped; the classes after it are kept. A comment or
/// a string open across many lines is so read from a line start inside it, not from its opening.
class KeptHighlight {
public:
    KeptHighlight() = default;
    /// Reads nothing of the text yet.
    KeptHighlight(std::string_view lang, const SpanText& text);

    /// Brings the classes to `text`, whatever edits made it from the kept one.
    void update(const SpanText& text);

    const std::string& lang() const { return lang_; }
    /// The bytes that the last update lexed again, every try at a longer stretch counted.
    std::size_t bytes_relexed() const { return relexed_; }
    /// One for each of the first `characters` characters at least, or of all when the text has fewer; none
    /// for an unknown language.
    std::span<const CodeToken> classes_through(std::size_t characters);
    /// One for each character; none for an unknown language.
    std::span<const CodeToken> classes() { return classes_through(static_cast<std::size_t>(-1)); }

private:
    /// A line start by byte and by character, and the opening of the token that runs across it, empty
    /// where none does.
    struct FreshLine {
        std::size_t byte = 0;
        std::size_t character = 0;
        std::string opening{};
    };

    /// A line start that lexing a stretch found, and the index of its opening among the stretch's, or none.
    struct FoundLine {
        std::size_t at = 0;
        std::size_t opening = kOutside;
    };
    static constexpr std::size_t kOutside = static_cast<std::size_t>(-1);

    struct Relexed;
    void lex_on(std::size_t characters);
    Relexed relex(const SpanText& text, const FreshLine& from, std::size_t changed_end,
                  std::size_t was_changed_end);
    bool lexed_whole() const { return lexed_.byte >= text_.size(); }
    std::size_t kept_lines() const { return fresh_.size() + (lexed_whole() ? 0 : 1); }
    const FreshLine& kept_line(std::size_t index) const
    {
        return index < fresh_.size() ? fresh_[index] : lexed_;
    }
    static std::vector<FoundLine> found_lines(const LexedLines& lexed);
    static std::string_view opening_of(const LexedLines& lexed, const FoundLine& line);
    static const FoundLine* last_line_read_whole(const std::vector<FoundLine>& lines, std::size_t size);
    void keep_fresh_lines(std::string_view lexed, const LexedLines& lines,
                          const std::vector<FoundLine>& found, const FreshLine& from, std::size_t up_to,
                          std::vector<FreshLine>& into) const;

    std::string lang_;
    SpanText text_;
    bool known_ = false;
    /// Of the characters before `lexed_`.
    std::vector<CodeToken> classes_;
    /// Some of the line starts before `lexed_`, far enough apart to cost little, the start of the text first.
    std::vector<FreshLine> fresh_;
    /// Where lexing stopped: a line start, or the end of the text.
    FreshLine lexed_;
    std::size_t relexed_ = 0;
};

}  // namespace quorvel

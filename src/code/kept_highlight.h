#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_token.h"
#include "document/span_text.h"

namespace quorvel {

/// The classes of one text in one language, kept between its edits: an edit relexes the text from the last
/// line start before it that no token ran across, and only until the lexer meets such a line start again
/// where it met one before; the classes of the lines after it are kept.
class KeptHighlight {
public:
    KeptHighlight() = default;
    /// Lexes the whole text.
    KeptHighlight(std::string_view lang, const SpanText& text);

    /// Brings the classes to `text`, whatever edits made it from the kept one.
    void update(const SpanText& text);

    const std::string& lang() const { return lang_; }
    /// One for each character; none for an unknown language.
    const std::vector<CodeToken>& classes() const { return classes_; }

private:
    /// A line start that no token runs across, by byte and by character.
    struct FreshLine {
        std::size_t byte = 0;
        std::size_t character = 0;
    };

    struct Relexed;
    Relexed relex(const SpanText& text, FreshLine from, std::size_t changed_end,
                  std::size_t was_changed_end) const;
    void keep_fresh_lines(std::string_view lexed, const std::vector<std::size_t>& fresh, FreshLine from,
                          std::size_t up_to, std::vector<FreshLine>& into) const;

    std::string lang_;
    SpanText text_;
    std::vector<CodeToken> classes_;
    /// Some of the line starts, far enough apart to cost little, the start of the text first.
    std::vector<FreshLine> fresh_;
};

}  // namespace quorvel

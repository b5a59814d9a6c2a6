#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// Names a passage by its own words, and so outlives edits elsewhere in the document. With an empty
/// `start` it names the position between its context texts.
struct TextQuote {
    std::string prefix{};  ///< What stands right before the passage.
    std::string start{};   ///< The passage, or the first words of a long one.
    std::string end{};     ///< The last words of a long passage.
    std::string suffix{};  ///< What stands right after the passage.

    bool operator==(const TextQuote&) const = default;
};

/// Reads "[prefix-,]start[,end][,-suffix]", the syntax of URL text fragments.
std::optional<TextQuote> parse_text_quote(std::string_view text);

/// The text form, escaped so that it can stand in a locator.
std::string format_text_quote(const TextQuote& quote);

}  // namespace quorvel

/*
 * Compiles an optional regular expression and narrows a text to a view of the part it picks, with
 * a null `compiled_` standing for a pattern that picks everything.
 */
#include "import/html/hint_pattern.h"

#include <cstddef>
#include <regex>

#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The standard library's matcher recurses for each byte, so a long text would overflow the stack.
constexpr std::size_t kLongestSearchedText = 1000;

}  // namespace

struct HintPattern::Compiled {
    std::regex expression;
};

std::optional<HintPattern> HintPattern::compile(const std::string& source)
{
    HintPattern pattern;
    try {
        // An empty source leaves `compiled_` null and still counts as success.
        if (!source.empty())
            pattern.compiled_ = std::make_shared<const Compiled>(Compiled{std::regex(source)});
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
    return pattern;
}

std::string_view HintPattern::pick(std::string_view text) const
{
    const std::string_view searched = utf8_cut(text, kLongestSearchedText);
    std::match_results<std::string_view::const_iterator> match;
    if (!compiled_ || !std::regex_search(searched.begin(), searched.end(), match, compiled_->expression))
        return text;
    // With `a|(b)`, a match on "a" leaves group 1 unmatched, so the whole match is used; an
    // expression without groups ends up there too.
    const auto& wanted = match[1].matched ? match[1] : match[0];
    // The view points into the caller's text, which must outlive it.
    return {wanted.first, wanted.second};
}

}  // namespace quorvel

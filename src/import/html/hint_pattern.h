#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// A compiled regular expression that picks the wanted part out of a text. The default one picks all of it.
class HintPattern {
public:
    /// Nothing when the text is no ECMAScript regular expression.
    static std::optional<HintPattern> compile(const std::string& source);

    /// The first group of the first match, or else the whole match, or else the whole text. Only the
    /// beginning of a long text is searched.
    std::string_view pick(std::string_view text) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace quorvel

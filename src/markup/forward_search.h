#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

/// Finds a needle in one text again and again, and remembers the stretch it last saw to be free of it.
/// That keeps a reader linear when thousands of openers all ask for the same distant or missing closer.
class ForwardSearch {
public:
    /// Decides whether the needle counts where it stands.
    using Test = bool (*)(std::string_view text, std::size_t at);

    ForwardSearch(std::string_view text, std::string_view needle, Test counts = nullptr)
        : text_(text), needle_(needle), counts_(counts)
    {
    }

    /// The first place at or after `from` where the needle stands and counts, or `npos`.
    std::size_t find(std::size_t from);

private:
    std::size_t scan(std::string_view text, std::size_t from) const;

    std::string_view text_;
    std::string_view needle_;
    Test counts_;
    std::size_t searched_from_ = std::string_view::npos;
    std::size_t found_ = std::string_view::npos;
};

}  // namespace quorvel

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Where the readable content of a whole page lies, found in one walk through its tags.

namespace quorvel {

/// What one walk through a page's tags finds of its content. Both are views of the page.
struct ContentSearch {
    /// The content of the main element, or else of the only article.
    std::optional<std::string_view> main;
    /// The content of the body, or the whole page without one. Known when the walk went through the whole
    /// page, as it does unless it finds a main element.
    std::optional<std::string_view> body;
};

/// A page at least this long is read in several ways, or several parts, at once.
inline constexpr std::size_t kLongPageBytes = std::size_t{1} << 20;

/// Searches the page for its main element, its articles and its body. `stretches` is how many parts of the
/// page are walked at once, each on a thread of its own but the first; the answer is the same for any.
ContentSearch search_content(std::string_view html, std::size_t stretches = 1);

}  // namespace quorvel

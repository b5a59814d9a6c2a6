#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// A feed that a page advertises.
struct FeedLink {
    std::string url{};
    std::string title{};
    std::string kind{};  ///< "RSS" or "Atom".
};

/// Whether the first element of a text is the root of a feed.
bool looks_like_feed(std::string_view body);

/// The feeds of a page, in order and each once.
std::vector<FeedLink> feed_links(std::string_view html, std::string_view base);

/// The address of the first of them; empty when there is none.
std::string feed_autodiscover(std::string_view html, std::string_view base);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// Guesses, from the address alone, whether it names an RSS, RDF or Atom feed.
bool is_feed_url(std::string_view address);

/// The web address behind a "feed:" address; https unless it says otherwise.
std::string feed_http_url(std::string_view address);

}  // namespace quorvel

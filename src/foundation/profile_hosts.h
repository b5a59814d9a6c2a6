#pragma once

#include <string_view>

// The hosts whose profile addresses identify authors. All others are in `services/common/hosts.h`.

namespace quorvel::hosts {

inline constexpr std::string_view kHackerNews = "news.ycombinator.com";
inline constexpr std::string_view kReddit = "reddit.com";

}  // namespace quorvel::hosts

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// Whether a web address, or a bare host with a path, is on one of Reddit's hosts.
bool is_reddit_url(std::string_view address);

/// The JSON listing of a page; empty for an address that is not Reddit's.
std::string reddit_json_url(std::string_view address);

/// The RSS feed of a page; empty for a short link, and for an address that is not Reddit's.
std::string reddit_rss_url(std::string_view address);

/// A page of Reddit is "reddit:" and its web path.
bool is_reddit_ref(std::string_view text);

/// The two mappings answer nothing for other text.
std::string reddit_ref_from_url(std::string_view address);
std::string reddit_web_url(std::string_view text);

}  // namespace quorvel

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

/// The stream of a video post, and whether it is the fallback rather than the adaptive stream.
struct RedditVideo {
    std::string url;  ///< Empty when the post has none that can be played here.
    bool fallback = false;
};

/// Reads the raw JSON of one post.
RedditVideo reddit_video(std::string_view post_json);

/// A page of Reddit is "reddit:" and its web path.
bool is_reddit_ref(std::string_view text);

/// The two mappings answer nothing for other text.
std::string reddit_ref_from_url(std::string_view address);
std::string reddit_web_url(std::string_view text);

namespace reddit {

/// Whether a host is one of Reddit's, with any of its prefixes "www.", "old." and "np." in that order.
bool host_is_reddit(std::string_view host);

/// The web page of a user.
std::string user_page(std::string_view name);

}  // namespace reddit
}  // namespace quorvel

/*
 * Recognises feed addresses by their spelling and turns "feed:" addresses into web addresses,
 * without fetching anything. Both functions trim the address first and compare without regard to
 * case where a scheme or path is tested.
 */
#include "services/discovery/feed_address.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {

bool is_feed_url(std::string_view address)
{
    constexpr std::string_view kFeedKeys[] = {"feed=rss", "feed=atom", "format=rss", "format=atom",
                                              "feedformat="};
    trim_ascii(address);
    if (!is_web_url(address))
        return starts_with_ci(address, "feed:");
    const UrlParts url = url_parts(address).value_or(UrlParts{});
    // Without its last slash, "/blog/feed/" ends in the segment "feed" and is found by the segment
    // test below.
    const std::string_view path = trimmed_right(url.path, "/");
    // For ".xml" this answer is final: "/feeds/sitemap.xml" is refused although "/feeds/" would
    // match further down.
    if (ends_with_ci(path, ".xml"))
        return !contains_ci(path, "sitemap");
    return ends_with_any_ci(path, {".rss", ".atom", ".rdf"}) ||
           is_one_of_ci(after_last(path, '/'), {"feed", "rss", "atom", "rss2"}) ||
           contains_ci(path, "/feeds/") || contains_ci(path, "/feed/") ||
           std::ranges::any_of(kFeedKeys, [&](std::string_view key) { return contains_ci(url.query, key); });
}

std::string feed_http_url(std::string_view address)
{
    trim_ascii(address);
    if (consume_prefix_ci(address, "feed:"))
        consume_prefix(address, "//");
    return concat({is_web_url(address) ? "" : "https://", address});
}

}  // namespace quorvel

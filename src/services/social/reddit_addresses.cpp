/*
 * Decides which addresses belong to Reddit and derives other forms from them: the JSON and RSS
 * listings, the "reddit:" reference and the web address. The mappings from an address start with
 * reddit_page, which parses it and checks its host, and they answer an empty string when it
 * refuses. Mapping a reference back needs no such check, since the host is then put in by
 * on_canonical_host. Apart from that, reddit_video picks a playable stream out of the JSON of a
 * post.
 */
#include "services/social/reddit_addresses.h"

#include <algorithm>
#include <optional>

#include "audio/media_addresses.h"
#include "foundation/json_scanners.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

constexpr std::string_view kScheme = "reddit:";

std::optional<UrlParts> reddit_page(std::string_view address)
{
    trim_ascii(address);
    const bool has_scheme = is_web_url(address);
    // A web address that can't be parsed becomes empty parts, whose empty host then fails the
    // check below.
    const UrlParts page =
        has_scheme ? url_parts(address).value_or(UrlParts{}) : schemeless_url_parts(address);
    // What stands before an "@" without a web scheme is another scheme, such as "mailto:".
    if ((!has_scheme && contains(page.authority, '@')) || !reddit::host_is_reddit(page.host))
        return std::nullopt;
    return page;
}

bool is_short_link(const UrlParts& page)
{
    return equals_ci(without_www(page.host), hosts::kRedditShortLinks);
}

std::string on_canonical_host(std::string_view path)
{
    return concat({"https://www.", hosts::kReddit, path});
}

/// Where a listing is asked for: the canonical host for Reddit's usual names, any other as it is written.
std::string listing_origin(const UrlParts& page)
{
    const std::string_view authority = page.authority;
    // The port is cut off for the comparison only. Without a colon rfind gives npos, which min
    // turns into the full length.
    const std::string host =
        ascii_lower(authority.substr(0, std::min(authority.rfind(':'), authority.size())));
    const std::string www = concat({"www.", hosts::kReddit});
    const std::string www_short = concat({"www.", hosts::kRedditShortLinks});
    if (is_one_of(host, {hosts::kReddit, www, hosts::kRedditShortLinks, www_short}) ||
        starts_with_any(host, {"old.", "np."}))
        return on_canonical_host({});
    // The authority keeps its port here, but the scheme is forced: "http" or a missing one becomes
    // "https".
    return concat({equals_ci(page.scheme, "https") ? page.scheme : "https", "://", authority});
}

std::string with_format(std::string_view path, std::string_view suffix)
{
    // "/r/a" and "/r/a/" both give "/r/a/.json", while "/r/a.json" already ends in the suffix and
    // stays as it is.
    return path.ends_with(suffix) ? std::string(path)
                                  : concat({path, path.ends_with('/') ? "" : "/", suffix});
}

/// With its "?", if the address has one.
std::string_view query_of(const UrlParts& page)
{
    // Relies on the target starting with exactly the path, so that what follows it is the query.
    return page.target.substr(page.path.size());
}

}  // namespace

namespace reddit {

bool host_is_reddit(std::string_view host)
{
    // The prefixes may stand together, but only in this order.
    for (const std::string_view prefix : {"www.", "old.", "np."})
        consume_prefix_ci(host, prefix);
    return is_one_of_ci(host, {hosts::kReddit, hosts::kRedditShortLinks});
}

std::string user_page(std::string_view name)
{
    return on_canonical_host(concat({"/user/", name}));
}

}  // namespace reddit

bool is_reddit_url(std::string_view address)
{
    return reddit_page(address).has_value();
}

std::string reddit_json_url(std::string_view address)
{
    const auto page = reddit_page(address);
    if (!page)
        return {};
    const std::string_view query = query_of(*page);
    // The limit of 25 is added only when the address has no query. An existing query keeps its own
    // settings and gains raw_json unless it already names it, so "?limit=5" becomes
    // "?limit=5&raw_json=1".
    const std::string_view added = query.empty()                  ? "?raw_json=1&limit=25"
                                   : contains(query, "raw_json=") ? ""
                                                                  : "&raw_json=1";
    return concat({listing_origin(*page), with_format(page->path, ".json"), query, added});
}

std::string reddit_rss_url(std::string_view address)
{
    const auto page = reddit_page(address);
    if (!page || is_short_link(*page))
        return {};
    // A JSON address has its suffix exchanged, "/r/a.json" to "/r/a.rss"; otherwise it would end
    // in ".json/.rss". The feed is asked for on the canonical host, whichever host the address
    // names.
    const auto listing = strip_suffix(page->path, ".json");
    return on_canonical_host(
        concat({listing ? concat({*listing, ".rss"}) : with_format(page->path, ".rss"), query_of(*page)}));
}

RedditVideo reddit_video(std::string_view post_json)
{
    // Addresses in the answer have their ampersands escaped, some of them twice.
    const auto playable = [&](std::string_view video, std::string_view key) {
        std::string url = json_str_field(video, key);
        // "&amp;amp;" needs two passes, through "&amp;" to "&". Each pass shortens the text, so
        // the loop ends.
        while (contains(url, "&amp;"))
            url = replace_all(url, "&amp;", "&");
        return url.size() > 7 && url.starts_with("https://") && is_playable_url(url) ? url : std::string();
    };
    // The container outranks the kind of stream: a playable fallback in "secure_media" is taken
    // before the adaptive stream in "media" is looked at.
    for (const std::string_view container : {"secure_media", "media"}) {
        const std::string_view video =
            json_object_after_key(json_object_after_key(post_json, container), "reddit_video");
        if (video.empty())
            continue;
        if (std::string url = playable(video, "hls_url"); !url.empty())
            return {std::move(url), false};
        if (std::string url = playable(video, "fallback_url"); !url.empty())
            return {std::move(url), true};
    }
    return {};
}

bool is_reddit_ref(std::string_view text)
{
    return starts_with_ci(trimmed(text), kScheme);
}

std::string reddit_ref_from_url(std::string_view address)
{
    // reddit_page would also accept a bare host, so the web scheme is demanded separately here.
    const auto page = is_web_url(trimmed(address)) ? reddit_page(address) : std::nullopt;
    if (!page || ends_with_any(page->path, {".rss", ".json"}))
        return {};
    // A short link has only the post's id as its path, so "/abc" becomes "reddit:comments/abc",
    // which leads to the post on the canonical host.
    return concat({kScheme, is_short_link(*page) ? "comments/" : "", trimmed_left(page->target, "/")});
}

std::string reddit_web_url(std::string_view text)
{
    const auto path = strip_prefix_ci(trimmed(text), kScheme);
    // Leading slashes are dropped and one is put back, so "reddit:r/a" and "reddit:/r/a" give the
    // same address.
    return path ? on_canonical_host(concat({"/", trimmed_left(*path, "/")})) : std::string();
}

}  // namespace quorvel

/*
 * Ranks the icons of a page for use at a small size, and decides whether a declared canonical
 * address may stand in for the page's own. Icons are sorted by a penalty score. Addresses are
 * reduced to a comparable host, path and query, and the canonical one is returned only when these
 * agree.
 */
#include "services/discovery/page_icons_canonical.h"

#include <algorithm>
#include <optional>

#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

// Lower is better: 32 pixels score 0, 48 score 16, 16 score 416 and an unsized icon 500. The order
// of the tests matters, because an ICO file counts as one whatever size it claims.
int icon_score(const PageIcon& icon)
{
    // Without its query, "/favicon.ico?v=2" still ends in ".ico".
    const std::string path = ascii_lower(before_any(icon.href, "?"));
    if (contains(icon.type, "icon") || path.ends_with(".ico"))
        return 3000;
    if (icon.touch)
        return 2000 + icon.size;
    if (contains(icon.type, "svg") || path.ends_with(".svg"))
        return 1000;
    if (icon.size == 0)
        return 500;
    return icon.size >= 32 ? icon.size - 32 : 432 - icon.size;
}

/// A web address in the form in which two addresses of one page compare equal.
struct HostPath {
    std::string host;
    std::string path;
    std::string query;
};

std::optional<HostPath> split_web(std::string_view address)
{
    std::string_view rest = address;
    // The scheme is consumed and not kept, so the http and https forms of an address compare
    // equal.
    if (!consume_prefix_ci(rest, "http") || !(consume_prefix_ci(rest, "s://") || consume_prefix(rest, "://")))
        return std::nullopt;
    rest = rest.substr(0, rest.find('#'));
    const std::size_t authority_end = std::min(rest.find_first_of("/?"), rest.size());
    // User information is no part of the host, or "https://example.com:x@evil.test/" would pass for
    // example.com.
    std::string host = ascii_lower(schemeless_url_parts(rest.substr(0, authority_end)).host);
    for (const std::string_view prefix : {"www.", "m.", "amp."}) {
        if (host.starts_with(prefix))
            host.erase(0, prefix.size());
    }
    const std::string_view tail = rest.substr(authority_end);
    const std::size_t query_at = std::min(tail.find('?'), tail.size());
    // The slashes must go first: "/news/amp/" becomes "/news/amp" and then "/news".
    std::string_view path = trimmed_right(tail.substr(0, query_at), "/");
    consume_suffix(path, "/amp");
    return HostPath{std::move(host), std::string(path), std::string(tail.substr(query_at))};
}

}  // namespace

std::vector<std::string> icon_candidates(const PageLinks& links)
{
    std::vector<const PageIcon*> ranked;
    for (const PageIcon& icon : links.icons)
        ranked.push_back(&icon);
    // A stable sort leaves icons of equal score in page order.
    std::ranges::stable_sort(ranked, {}, [](const PageIcon* icon) { return icon_score(*icon); });
    std::vector<std::string> hrefs;
    for (const PageIcon* icon : ranked)
        hrefs.push_back(icon->href);
    return hrefs;
}

std::string safe_canonical(std::string_view page_address, std::string_view canonical)
{
    if (canonical.empty() || canonical == page_address)
        return {};
    const std::optional<HostPath> page = split_web(page_address);
    const std::optional<HostPath> offered = split_web(canonical);
    if (!page || !offered || page->host != offered->host || page->path != offered->path)
        return {};
    // The canonical address may drop the page's query but not bring another one: for "/news?id=5"
    // it may be "/news" or "/news?id=5", but not "/news?id=6".
    if (offered->query.empty() || offered->query == page->query)
        return std::string(canonical);
    return {};
}

}  // namespace quorvel

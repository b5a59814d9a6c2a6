/*
 * Lower-cases the hosts that the URL parser finds in web addresses and site-map references; text
 * of neither form gives an absent or empty result.
 */
#include "foundation/site_address.h"

#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

constexpr std::string_view kSitemapScheme = "sitemap:";

}  // namespace

std::optional<SiteAddress> split_url(std::string_view address)
{
    const auto parts = web_url_parts(address);
    if (!parts)
        return std::nullopt;
    return SiteAddress{.host = ascii_lower(parts->host), .path = rooted_target(*parts)};
}

std::string url_host(std::string_view address)
{
    const auto parts = web_url_parts(address);
    return parts ? ascii_lower(parts->host) : std::string();
}

bool is_sitemap_ref(std::string_view address)
{
    // The prefix with nothing after it is refused.
    return address.size() > kSitemapScheme.size() && address.starts_with(kSitemapScheme);
}

std::string sitemap_ref_host(std::string_view address)
{
    if (!is_sitemap_ref(address))
        return {};
    const std::string_view site = address.substr(kSitemapScheme.size());
    const auto web = web_url_parts(site);
    // Without a web scheme the site is read as an authority, so "sitemap:Example.org" gives
    // "example.org".
    return ascii_lower(web ? web->host : schemeless_url_parts(site).authority);
}

}  // namespace quorvel

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// The site that a web address belongs to, and its place on that site.
struct SiteAddress {
    std::string host;  ///< Lower case, without user information or port. An IPv6 literal keeps its brackets.
    std::string path;  ///< Begins with "/"; holds the query but not the fragment.

    bool operator==(const SiteAddress&) const = default;
};

/// Splits an http or https address that has a host; absent for any other text.
std::optional<SiteAddress> split_url(std::string_view address);

/// The host of an http or https address as `split_url` gives it; empty for any other text.
std::string url_host(std::string_view address);

/// Whether the address is "sitemap:" followed by a site, which is a web address or a bare host.
bool is_sitemap_ref(std::string_view address);

/// The lower-case host that a site-map reference names; empty for any other text.
std::string sitemap_ref_host(std::string_view address);

}  // namespace quorvel

/*
 * Checks how an address is reduced to a lower-case host and the path with its query, and how
 * sitemap references name a host. Two functions are compared on the same inputs in each test, so
 * they cannot drift apart on what has a host.
 */
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/site_address.h"

namespace quorvel {
namespace {

TEST(SiteAddress, NamesTheSiteWithoutUserOrPort)
{
    // The user part ends at the last "@" before the path, so "a@b@c" has the host c, and the port
    // begins at the first ":" outside brackets. A missing path becomes "/", also before a query.
    const std::pair<std::string_view, SiteAddress> cases[] = {
        {"HTTPS://User@Host:8443/P/q?x=1#top", {"host", "/P/q?x=1"}},
        {"http://a.b?q", {"a.b", "/?q"}},
        {"http://a.b#f", {"a.b", "/"}},
        {"http://a@b@c/p@q", {"c", "/p@q"}},
        {"http://h:1:2/", {"h", "/"}},
        {"http://a/b?u=https://c", {"a", "/b?u=https://c"}},
        {"http://[::1]:80/x", {"[::1]", "/x"}},
        {"http://me@[FE80::2]", {"[fe80::2]", "/"}},
    };
    for (const auto& [address, site] : cases) {
        EXPECT_EQ(split_url(address), site) << address;
        EXPECT_EQ(url_host(address), site.host) << address;
    }
}

TEST(SiteAddress, OtherTextsHaveNoSite)
{
    for (std::string_view text :
         {"", "://", "http://", "http://@/x", "gemini://a.b/", "see http://a", "sitemap:https://a.b/"}) {
        EXPECT_FALSE(split_url(text)) << text;
        EXPECT_EQ(url_host(text), "") << text;
    }
}

TEST(SiteAddress, SitemapReferenceNamesAWebAddressOrABareHost)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"sitemap:https://A.B:1/news/", "a.b"},
        {"sitemap:A.B/x", "a.b"},
        {"sitemap:a.b:8080", "a.b:8080"},
        {"sitemap:http://", "http:"},
        {"sitemap:", ""},
        {"Sitemap:x", ""},
        {"https://a.b/", ""},
    };
    for (const auto& [address, host] : cases) {
        EXPECT_EQ(sitemap_ref_host(address), host) << address;
        EXPECT_EQ(is_sitemap_ref(address), !host.empty()) << address;
    }
}

}  // namespace
}  // namespace quorvel

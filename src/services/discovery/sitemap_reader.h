#pragma once

#include <string>
#include <string_view>
#include <vector>

// Sitemaps, read by local element name without a tree, and the sitemap lines of robots files.

namespace quorvel {

/// One url or sitemap element.
struct SitemapEntry {
    std::string loc;      ///< Never empty.
    std::string lastmod;  ///< As written; empty when not given.

    bool operator==(const SitemapEntry&) const = default;
};

struct SitemapXml {
    std::vector<SitemapEntry> urls;
    std::vector<SitemapEntry> sitemaps;  ///< Of a sitemap index.
};

/// The pages and further sitemaps that a text lists, whatever its root.
SitemapXml parse_sitemap_xml(std::string_view xml);

/// Whether a fetched body should be read as a sitemap: gzip, or a urlset or sitemapindex start tag.
bool looks_like_sitemap(std::string_view body);

/// The sitemap addresses that a robots file announces, in order and as written.
std::vector<std::string> robots_sitemaps(std::string_view text);

}  // namespace quorvel

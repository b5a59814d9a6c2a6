#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/discovery/sitemap_reader.h"

// The pages of a site's sitemaps as a tree of folders and pages, named by their address paths.

namespace quorvel {

/// The most levels below the root; deeper segments join the name of the last level.
inline constexpr std::size_t kMaxSiteDepth = 64;

struct SiteNode {
    std::string name;     ///< "/" for the root; decoded segments, joined by "/" where a chain was merged.
    std::string url;      ///< Of the entry placed here; empty for a folder that no entry names.
    std::string lastmod;  ///< As the sitemap writes it.
    std::int32_t parent = -1;
    std::int32_t depth = 0;
    std::vector<std::int32_t> children;  ///< Pages first, then folders, each by name.
    std::int32_t pages = 0;              ///< Of the subtree, this node included.
};

struct SiteTree {
    std::string host;
    std::vector<SiteNode> nodes;       ///< In pre-order: a subtree is the range that begins at its node.
    std::vector<std::string> sources;  ///< The sitemap files read.
    std::vector<std::string> notes;
};

/// The tree of a site's entries; the first entry of each page wins, and those that are no web
/// addresses are dropped. It always has its root.
SiteTree build_site_tree(std::string_view host, const std::vector<SitemapEntry>& entries);

/// What two addresses of one page share, whatever their scheme, "www.", port or trailing slashes.
std::string site_url_key(std::string_view address);

/// The first page node of the address; -1 when there is none.
std::int32_t site_tree_find(const SiteTree& tree, std::string_view address);

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/discovery/site_tree.h"
#include "services/discovery/sitemap_probes.h"

namespace quorvel::app {

/// A read of a site's sitemaps. Whoever fills it sets `tree` or `message`, then `done`.
struct SitemapLoad {
    bool done = false;
    std::optional<SiteTree> tree;
    std::string message;
};

/// A check of whether a host has a sitemap at all.
struct SitemapProbe {
    bool done = false;
    SitemapProbeOutcome result = SitemapProbeOutcome::Unknown;
};

struct SitemapProbeState {
    SitemapProbeRecord record;
    std::shared_ptr<SitemapProbe> probe;
};

/// What the panel knows of one host's site.
struct SiteCache {
    std::string host;
    std::shared_ptr<SitemapLoad> load;  ///< While one is in flight.
    std::optional<SiteTree> tree;
    std::string message;                 ///< Why there is no tree.
    std::vector<std::uint8_t> expanded;  ///< Per node: its children are shown.
    std::vector<std::int32_t> seen;      ///< Per node: the seen pages at or below it.
    std::uint64_t seen_generation = 0;
};

/// The site-map panel: the tree of pages of the focused page's site.
struct SitemapPanel {
    bool open = false;
    std::unordered_map<std::string, SitemapProbeState> probes;
    std::vector<SiteCache> caches;   ///< In the order the hosts were first asked for.
    std::string host;                ///< Of the site shown.
    std::string followed;            ///< The address last revealed; empty reveals the focused page again.
    std::vector<std::int32_t> rows;  ///< Node indices of the visible rows.
    std::int32_t sel = 0;
    /// The title of every page seen, by `site_url_key`.
    std::unordered_map<std::string, std::string> titles;
    std::uint64_t title_generation = 0;
};

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/discovery/sitemap_state.h"
#include "app/shell/ids.h"
#include "services/common/service_bar.h"
#include "services/discovery/feed_detection.h"
#include "services/discovery/page_links.h"
#include "services/discovery/page_rows.h"
#include "services/discovery/similar_sites.h"

namespace quorvel::app {

/// What the source of a page says about it.
struct PageInfo {
    /// The page for which this was found.
    BufferId buffer = kNoBuffer;
    std::string address;
    std::size_t source_size = 0;
    bool has_source = false;

    std::uint64_t generation = 0;  ///< Rises each time it is found anew.
    std::vector<FeedLink> feeds;
    PageLinks links;
    std::vector<ServiceRow> navigation;
};

/// The page panel: the navigation of the focused page, in rows.
struct PagePanelState {
    bool page_panel_open = false;
    /// The page's navigation regions are in the panel, and left out of the page.
    bool page_chrome_in_panel = false;
    bool page_rows_built = false;  ///< The rows are those of `page_rows_key`.
    std::uint64_t page_rows_key = 0;
    std::vector<PageRow> page_rows;
    int page_sel = 0;
};

/// One load of a host's related sites; `done` is set once `result` is complete.
struct RelatedLoad {
    bool done = false;
    RelatedResult result;
};

/// What the related-sites panel knows of one host.
struct RelatedSite {
    std::string host;
    std::shared_ptr<RelatedLoad> load;  ///< While one is running.
    std::optional<RelatedResult> result;
};

struct DiscoveryState : PagePanelState {
    PageInfo page_info;

    /// The icons of every host that was met in this run, the best first.
    std::unordered_map<std::string, std::vector<std::string>> host_icons;

    SitemapPanel sitemap;

    bool related_follow = true;              ///< The related sites are those of the focused page.
    std::string related_host;                ///< Of the sites shown; empty for none.
    std::vector<RelatedSite> related_sites;  ///< The oldest first.
};

}  // namespace quorvel::app

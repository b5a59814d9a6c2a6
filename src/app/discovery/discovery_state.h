#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shell/ids.h"
#include "services/common/service_bar.h"
#include "services/discovery/feed_detection.h"
#include "services/discovery/page_links.h"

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

struct DiscoveryState {
    PageInfo page_info;

    /// The icons of every host that was met in this run, the best first.
    std::unordered_map<std::string, std::vector<std::string>> host_icons;

    bool related_follow = true;  ///< The related sites are those of the focused page.
};

}  // namespace quorvel::app

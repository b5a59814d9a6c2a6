#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "services/discovery/page_links.h"

// The rows of the page panel that come from the page itself: its relations and its navigation regions.

namespace quorvel {

enum class PageRowKind : std::uint8_t {
    Header,  ///< The title of a section.
    Label,   ///< A heading or group title inside a section.
    Link,
    Text,  ///< Goes nowhere.
};

struct PageRow {
    PageRowKind kind = PageRowKind::Text;
    int depth = 0;  ///< One more for each list around it in its region.
    std::string label;
    std::string href;  ///< As the page writes it; only of a link.
};

/// The most rows that the regions of one page give, give or take those of the last block entered.
inline constexpr std::size_t kMaxRegionRows = 3000;

/// The "Page links" section: the relations, then the canonical address where it differs from `address`.
void append_page_link_rows(const PageLinks& links, std::string_view address, std::vector<PageRow>& rows);

/// A section for each region, headed by its role; a region that gives no rows gives no header.
void append_region_rows(const Document& doc, const std::vector<NodeId>& regions, std::vector<PageRow>& rows);

}  // namespace quorvel

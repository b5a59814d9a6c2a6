#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/node.h"

namespace quorvel {

/// What one fetch saw of a page. Times are milliseconds since 1970.
struct PageObservation {
    std::string address;  ///< The final address of the fetch.
    std::int64_t seen_ms = 0;
    int status = 0;  ///< 0 when the response had none.
    std::string content_type;
    std::string etag;
    std::string last_modified;
    std::string content_hash;       ///< The `content_id` of the body; empty when none was kept.
    std::string text_hash;          ///< The `document_text_hash` of the page.
    std::int64_t size = -1;         ///< Of the body; -1 when unknown.
    std::string snapshot_id;        ///< The snapshot that the page was stored as or served from.
    std::vector<NodeId> new_items;  ///< The collection items that the previous snapshot lacked.
    std::int64_t previous_ms = 0;   ///< When the previous snapshot was taken; 0 without one.
    std::int64_t changed_ms = 0;    ///< Since when the content has been like this; 0 without a previous one.

    bool operator==(const PageObservation&) const = default;
};

}  // namespace quorvel

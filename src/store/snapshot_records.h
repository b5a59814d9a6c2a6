#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/document.h"

namespace quorvel {

/// What is known of a snapshot without loading it. Times are milliseconds since 1970.
struct SnapshotInfo {
    std::string id;
    std::string address;
    std::string content_type;
    std::string client;              ///< The label of the client that fetched the page.
    std::int64_t snapshot_time = 0;  ///< When the page was last seen like this.
    std::int64_t changed_ms = 0;     ///< Since when it has been like this.
};

struct LoadedSnapshot : SnapshotInfo {
    Document document;
    std::optional<std::string> body;  ///< The bytes of the response, when they were kept.
};

}  // namespace quorvel

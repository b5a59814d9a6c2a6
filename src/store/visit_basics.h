#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct Document;

/// How a page was reached.
enum class VisitKind : std::uint8_t {
    Nav,
    Link,
    Address,
    Bookmark,
    History,
    NewTab,
    Restore,
    External,
    Reload
};

/// Names a visit in the log; 0 is none.
using VisitId = std::int64_t;

/// One visit of a page. Times are milliseconds since 1970.
struct VisitRecord {
    VisitId id = 0;  ///< 0 until the log has given it one.
    std::string address;
    std::int64_t started_ms = 0;
    std::int64_t ended_ms = 0;  ///< 0 while it lasts.
    VisitId from_visit = 0;     ///< The visit it came from; 0 for a kind that starts a trail.
    VisitKind kind = VisitKind::Nav;
    std::string link_text;         ///< The link that was followed, as it was written.
    std::string link_number;       ///< The node that held that link, in decimal; empty for none.
    std::int64_t observation = 0;  ///< The id of its stored `PageObservation`, or 0.
    std::string tab;               ///< The instance id, "/tab/" and the number of the buffer.
    std::string title;

    bool operator==(const VisitRecord&) const = default;
};

std::string_view visit_kind_name(VisitKind kind);
std::optional<VisitKind> parse_visit_kind(std::string_view name);

/// Whether such a visit comes from no other: a typed address, a bookmark, the history or another program.
bool visit_kind_starts_trail(VisitKind kind);

/// 16 random hexadecimal digits that name this run of the program.
const std::string& visit_instance_id();

/// A content id of the document's words alone, whatever their spacing and markup; empty when it has none.
std::string document_text_hash(const Document& doc);

/// The wall clock in milliseconds since 1970.
std::int64_t now_epoch_ms();

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What is known per host about its sitemap, and the cache file that keeps it between runs.

namespace quorvel {

enum class SitemapProbeOutcome : std::uint8_t { Unknown, Found, Missing };

struct SitemapProbeRecord {
    SitemapProbeOutcome outcome = SitemapProbeOutcome::Unknown;
    std::int64_t probed_at = 0;  ///< Seconds since 1970.

    bool operator==(const SitemapProbeRecord&) const = default;
};

using SitemapProbes = std::vector<std::pair<std::string, SitemapProbeRecord>>;

/// The name of the file in the cache directory.
inline constexpr std::string_view kSitemapProbeFile = "sitemap-probes";

/// The text of the file; records that could not be read back are left out.
std::string format_sitemap_probes(const SitemapProbes& records);

/// The records of the file in order; unreadable lines are skipped.
SitemapProbes parse_sitemap_probes(std::string_view text);

/// A found sitemap is trusted for 30 days, its absence for 7; a record from the future not at all.
bool sitemap_probe_fresh(const SitemapProbeRecord& record, std::int64_t now);

}  // namespace quorvel

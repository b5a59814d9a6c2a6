/*
 * Keeps sitemap probe results as text, one line per host with the host, "yes" or "no" and the time
 * in seconds, and decides how long a result holds. The writer leaves out what the reader could not
 * take apart again, and the reader skips a bad line without giving up the rest.
 */
#include "services/discovery/sitemap_probes.h"

#include <optional>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// The reader passes over this line because it starts with '#'.
constexpr std::string_view kHeader = "# quorvel: hosts with / without a sitemap\n";
constexpr std::int64_t kFoundWindow = 30 * 24 * 3600;
constexpr std::int64_t kMissingWindow = 7 * 24 * 3600;

// A space ends the host field and a line feed ends the record, so a host that contains either
// would be read back as something else.
bool can_be_read_back(std::string_view host)
{
    return !host.empty() && !contains(host, ' ') && !contains(host, '\n');
}

std::optional<SitemapProbeOutcome> outcome_of(std::string_view word)
{
    if (word == "yes")
        return SitemapProbeOutcome::Found;
    if (word == "no")
        return SitemapProbeOutcome::Missing;
    return std::nullopt;
}

// "Example.org yes 1700000000" gives "example.org", found, at 1700000000. A fourth field makes the
// time more than digits, and the line is dropped.
std::optional<std::pair<std::string, SitemapProbeRecord>> read_line(std::string_view line)
{
    line = trimmed(line);
    if (line.empty() || line.starts_with('#'))
        return std::nullopt;
    const auto host = split_once(line, ' ');
    if (!host || host->after.empty())
        return std::nullopt;
    const auto word = split_once(host->after, ' ');
    if (!word)
        return std::nullopt;
    const std::optional<SitemapProbeOutcome> outcome = outcome_of(word->before);
    // Digits alone; a number too large for the record is as unreadable as any other bad line.
    const std::optional<std::int64_t> probed_at = parse_digits<std::int64_t>(word->after);
    if (!outcome || !probed_at)
        return std::nullopt;
    return std::pair{ascii_lower(host->before), SitemapProbeRecord{*outcome, *probed_at}};
}

}  // namespace

std::string format_sitemap_probes(const SitemapProbes& records)
{
    std::string text(kHeader);
    for (const auto& [host, record] : records) {
        if (record.outcome == SitemapProbeOutcome::Unknown || !can_be_read_back(host))
            continue;
        text += concat({host, record.outcome == SitemapProbeOutcome::Found ? " yes " : " no ",
                        std::to_string(record.probed_at), "\n"});
    }
    return text;
}

SitemapProbes parse_sitemap_probes(std::string_view text)
{
    SitemapProbes records;
    // Nothing is merged here: a host on two lines gives two records, in file order.
    for (const std::string_view line : split(text, '\n')) {
        if (auto record = read_line(line))
            records.push_back(std::move(*record));
    }
    return records;
}

bool sitemap_probe_fresh(const SitemapProbeRecord& record, std::int64_t now)
{
    // Past this check `now` is not before the probe, so the age below is not negative.
    if (record.outcome == SitemapProbeOutcome::Unknown || now < record.probed_at)
        return false;
    const std::int64_t window = record.outcome == SitemapProbeOutcome::Found ? kFoundWindow : kMissingWindow;
    // The window's end is excluded: a missing sitemap probed at 1000 is fresh up to 605799 and
    // stale at 605800.
    return now - record.probed_at < window;
}

}  // namespace quorvel

/*
 * Builds the text that describes the hovered row of the history panel. The row may stand for
 * several visits in one page: the start time and the way of arrival come from the oldest, the
 * address and the end time from the newest. Details of the fetched page are loaded from the
 * database and kept in the panel until another observation is wanted.
 */
#include "app/history/history_tooltip.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/history/history_panel_model.h"
#include "app/shell/app.h"
#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

/// "sha256:" and sixteen digits.
constexpr std::size_t kHashShown = 23;

std::string duration_text(std::int64_t ms)
{
    // Starts with a comma because it follows the time of the visit. 45,000 ms gives ", 45s",
    // 90,000 gives ", 1 min" and 5,400,000 gives ", 1 h 30 min".
    const std::int64_t minutes = ms / 60'000;
    if (minutes == 0)
        return fmt::format(", {}s", ms / 1000);
    return minutes < 60 ? fmt::format(", {} min", minutes)
                        : fmt::format(", {} h {} min", minutes / 60, minutes % 60);
}

std::string arrival_text(const HistoryPanel& panel, const VisitRecord& visit)
{
    // Plain navigation has an empty word in the panel, so it is named here.
    std::string text(visit.kind == VisitKind::Nav ? "navigation" : visit_kind_word(visit.kind));
    // The source is looked up only among the loaded visits; if it is not there, the text goes
    // without it.
    if (const auto from = std::ranges::find(panel.visits, visit.from_visit, &VisitRecord::id);
        from != panel.visits.end())
        text += concat(
            {" from ", from->title.empty() ? trail_page_of(from->address) : std::string_view(from->title)});
    return visit.link_text.empty() ? text : text + "  (" + visit.link_text + ")";
}

std::string observation_text(const PageObservation& seen)
{
    // A status of 0 and a negative size stand for unknown and are left out.
    std::string text = seen.status == 0 ? "" : std::to_string(seen.status);
    append_separated(text, " ", seen.content_type);
    if (seen.size >= 0)
        append_separated(text, ", ", std::to_string(seen.size) + " bytes");
    if (!seen.etag.empty())
        text += ", ETag " + seen.etag;
    if (!seen.last_modified.empty())
        append_separated(text, "\n", "Last-Modified " + seen.last_modified);
    if (!seen.text_hash.empty())
        append_separated(text, "\n", "text " + seen.text_hash.substr(0, kHashShown));
    return text;
}

}  // namespace

std::string history_tooltip(App& app)
{
    HistoryPanel& panel = app.history_panel;
    // Drawing stops early for a closed window and leaves `hovered` as it was, so the window has to
    // be checked too.
    const TrailEntry* const entry =
        app.tool(WindowKind::History).open ? entry_on_line(panel, panel.hovered) : nullptr;
    if (!entry)
        return {};
    const VisitRecord& newest = panel.visits[entry->first];
    const VisitRecord& oldest = panel.visits[entry->last()];
    // Session rows have no times, kinds or observations to describe.
    if (!panel.from_log)
        return newest.address;

    std::string text =
        newest.address + '\n' + format_local_time(oldest.started_ms / 1000, "%Y-%m-%d %H:%M:%S");
    // Left out when no end later than the start is recorded.
    if (newest.ended_ms > oldest.started_ms)
        text += duration_text(newest.ended_ms - oldest.started_ms);
    text += '\n' + arrival_text(panel, oldest);
    if (entry->count > 1)
        text += fmt::format("\n{} visits in this page", entry->count);

    const std::int64_t id = newest.observation != 0 ? newest.observation : oldest.observation;
    // The database is asked only when the id changes, not on each call for the same row. A lookup
    // without a result is remembered as well.
    if (std::exchange(panel.observation_id, id) != id)
        panel.observation = id == 0 ? std::nullopt : database()->load_observation(id);
    if (panel.observation)
        append_separated(text, "\n", observation_text(*panel.observation));
    return text;
}

}  // namespace quorvel::app

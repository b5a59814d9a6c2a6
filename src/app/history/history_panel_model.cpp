/*
 * Turns visits into the lines that the history panel shows, and opens or removes the visits behind
 * a line. The visits come from the database's log or, when that cannot be used, from addresses
 * held in memory. A reload or a further page fills `visits`; rebuild() then derives `entries`,
 * `lanes` and `lines`, which refer to one another by index and so have to be rebuilt together. The
 * panel in App is the shared state: refresh_history_panel() compares it with the current filter
 * and tab, and reloads when they differ or the panel is marked stale.
 */
#include "app/history/history_panel_model.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "app/history/back_forward.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/civil_time.h"
#include "foundation/user_dirs.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kVisitsPerPage = 200;

/// The buffer to whose visits the panel is narrowed, or null.
const DocBuffer* scope_buffer(const App& app)
{
    return app.history_panel.this_tab ? find_buf(app, focused_pane(app).buffer) : nullptr;
}

std::string scope_tab(const App& app)
{
    const DocBuffer* const buffer = scope_buffer(app);
    return buffer ? buffer->tab_identity : std::string();
}

// Continues after the last visit already loaded, or starts at the newest when `visits` is empty.
// The query points into `visits`, so it must be run before the page is inserted there.
void append_logged_visits(App& app, std::size_t limit)
{
    HistoryPanel& panel = app.history_panel;
    VisitQuery query{
        limit, panel.visits.empty() ? nullptr : &panel.visits.back(), panel.loaded_filter, panel.tab_id, {}};
    if (const DocBuffer* const buffer = scope_buffer(app))
        query.inherited = buffer->inherited;
    const std::vector<VisitRecord> page = database()->visit_page(query);
    // A full page is taken as a sign of more. If exactly 200 visits match a limit of 200, this is
    // true once too often, and the next load gets an empty page and clears it.
    panel.has_more = page.size() == limit;
    panel.visits.insert(panel.visits.end(), page.begin(), page.end());
}

void append_session_visits(App& app)
{
    HistoryPanel& panel = app.history_panel;
    const auto append = [&](const std::string& address) {
        VisitRecord visit;
        visit.address = address;
        if (visit_matches(visit, panel.loaded_filter))
            panel.visits.push_back(std::move(visit));
    };
    // Both sources are in the order of visiting, so they are walked backwards to put the newest
    // first.
    if (panel.this_tab)
        std::ranges::for_each(view_nav(app, app.focus).entries | std::views::reverse, append,
                              &NavHistoryEntry::address);
    else
        std::ranges::for_each(app.session_visits | std::views::reverse, append);
}

void rebuild(HistoryPanel& panel)
{
    // A filter or a tab leaves visits out, so the visit that another came from can be absent from
    // the list even though it exists.
    const bool partial = panel.this_tab || !panel.loaded_filter.empty();
    panel.entries = collapse_page_runs(panel.visits);
    panel.lanes = history_lanes(
        trail_nodes(panel.visits, panel.entries, partial ? MissingParents::Drop : MissingParents::Keep));
    panel.lines.clear();
    panel.lane_width = 1;
    std::string last_day;
    for (int i = 0; i < std::ssize(panel.entries); ++i) {
        panel.lane_width = std::max(panel.lane_width, panel.lanes[i].width);
        // Visits without a time, as those of the session are, get no heading. A visit on Tuesday
        // at 00:10 followed by one on Monday at 23:50 gives four lines: Tuesday, entry 0, Monday
        // with `lane_row` 0, entry 1. The first heading gets `lane_row` -1.
        if (const std::int64_t ms = panel.visits[panel.entries[i].first].started_ms; ms > 0) {
            if (std::string day = format_local_time(ms / 1000, "%A, %Y-%m-%d"); day != last_day) {
                panel.lines.push_back({-1, day, i - 1});
                last_day = std::move(day);
            }
        }
        panel.lines.push_back({i, {}, -1});
    }
    // An empty list makes this -1, which means no selection.
    panel.selected = std::min(panel.selected, static_cast<int>(panel.lines.size()) - 1);
}

void reload(App& app)
{
    HistoryPanel& panel = app.history_panel;
    const TrailEntry* const entry = entry_on_line(panel, panel.selected);
    // A copy, since `visits` is about to be emptied and is needed afterwards to find the row
    // again.
    const VisitRecord selected = entry ? panel.visits[entry->first] : VisitRecord{};
    const bool same_filter = history_filter(app) == panel.loaded_filter;
    // With the same filter, as much is loaded as before, so that a list paged to 600 visits does
    // not shrink to 200 under the reader. A new filter starts again at one page.
    const std::size_t limit = std::max(kVisitsPerPage, same_filter ? panel.visits.size() : 0);

    panel.loaded_filter = history_filter(app);
    panel.tab_id = scope_tab(app);
    panel.from_log = database()->visit_log_available() && !(panel.this_tab && no_save());
    panel.stale = panel.has_more = false;
    // Emptying `visits` also makes append_logged_visits() start from the newest visit. `entry`
    // points into `entries`, which stays untouched until rebuild(), so its index can still be read
    // on the next line.
    const std::size_t old_count = std::exchange(panel.visits, {}).size();
    const int old_index = entry ? entry->first : -1;
    if (!panel.from_log)
        append_session_visits(app);
    else if (!panel.this_tab || !panel.tab_id.empty())
        append_logged_visits(app, limit);
    rebuild(panel);

    panel.selected = old_index < 0 ? -1 : line_of(panel, selected.id, selected.address);
    // Session rows have no ids, and opening one repeats its address at the top. It is the row as far from
    // the bottom as before that must stay selected, or stepping down would never get anywhere.
    if (panel.selected >= 0 && selected.id == 0) {
        // With 5 visits and index 2 selected, one more at the top gives 2 + 6 - 5 = 3. `moved` is
        // tried last, so it wins over the line after it when both hold the address.
        const int moved = old_index + static_cast<int>(panel.visits.size()) - static_cast<int>(old_count);
        for (const int line : {moved + 1, moved})
            if (const TrailEntry* row = entry_on_line(panel, line);
                row && panel.visits[row->first].address == selected.address)
                panel.selected = line;
    }
}

std::vector<VisitId> visit_ids(const HistoryPanel& panel, const TrailEntry& entry)
{
    std::vector<VisitId> ids;
    for (int i = entry.first; i <= entry.last(); ++i)
        ids.push_back(panel.visits[i].id);
    return ids;
}

bool remove_logged_visits(App& app, const TrailEntry& entry)
{
    const std::vector<VisitId> ids = visit_ids(app.history_panel, entry);
    // With saving off, the database is not asked at all. A count of zero removed visits is treated
    // as a failure, and the tab histories are then left as they were.
    if (no_save() || database()->remove_visits(ids) == 0) {
        flash_status(app, no_save() ? "Not removed: --no-save" : "Could not remove the visit");
        return false;
    }
    // Open histories may still name the removed visits, so they are pointed at the visit that led
    // to the oldest of them. If visits 9 and 8 go and 8 came from 5, a history entry naming either
    // now names 5.
    const VisitId replacement = app.history_panel.visits[entry.last()].from_visit;
    const auto repoint = [&](NavHistory& history) {
        for (NavHistoryEntry& page : history.entries)
            if (std::ranges::find(ids, page.visit_id) != ids.end())
                page.visit_id = replacement;
    };
    std::ranges::for_each(app.buffers, repoint, &DocBuffer::nav);
    std::ranges::for_each(app.panes, repoint, &Pane::nav);
    return true;
}

}  // namespace

const std::string& history_filter(const App& app)
{
    // While the prompt is open its text counts at once, so each change to it differs from
    // `loaded_filter` and causes a reload at the next refresh.
    return app.prompt.kind == PromptKind::HistoryFilter ? app.prompt.text : app.history_panel.filter;
}

void refresh_history_panel(App& app)
{
    HistoryPanel& panel = app.history_panel;
    // Another tab has come into focus. Clearing the selection before reload() keeps it from
    // carrying the old tab's row over.
    if (panel.this_tab && scope_tab(app) != panel.tab_id) {
        app.tool(WindowKind::History).scroll = 0;
        panel.selected = -1;
        panel.stale = true;
    }
    if (panel.stale || history_filter(app) != panel.loaded_filter)
        reload(app);
}

void load_more_history(App& app)
{
    // reload() clears `has_more`, and of the two sources only the log sets it again, so session
    // rows are not paged.
    if (!app.history_panel.has_more)
        return;
    append_logged_visits(app, kVisitsPerPage);
    rebuild(app.history_panel);
}

const TrailEntry* entry_on_line(const HistoryPanel& panel, int line)
{
    // The result points into `entries` and is invalid after the next rebuild().
    const bool row = line >= 0 && line < std::ssize(panel.lines) && panel.lines[line].entry >= 0;
    return row ? &panel.entries[panel.lines[line].entry] : nullptr;
}

int line_of(const HistoryPanel& panel, VisitId visit, std::string_view address)
{
    // Only the newest visit of an entry is compared. Several rows can share an address, and the
    // search from the top then finds the most recent.
    for (int line = 0; line < std::ssize(panel.lines); ++line)
        if (const TrailEntry* const entry = entry_on_line(panel, line))
            if (const VisitRecord& newest = panel.visits[entry->first];
                visit != 0 ? newest.id == visit : newest.address == address)
                return line;
    return -1;
}

std::string entry_label(const HistoryPanel& panel, const TrailEntry& entry)
{
    // The newest title wins; older visits of the run serve only when the newer ones have none.
    for (int i = entry.first; i <= entry.last(); ++i)
        if (!panel.visits[i].title.empty())
            return panel.visits[i].title;
    return std::string(trail_page_of(panel.visits[entry.first].address));
}

std::string_view visit_kind_word(VisitKind kind)
{
    switch (kind) {
    case VisitKind::Nav: return "";
    case VisitKind::Address: return "typed";
    case VisitKind::NewTab: return "new tab";
    case VisitKind::Restore: return "restored";
    default: return visit_kind_name(kind);
    }
}

void open_history_line(App& app, int line, OpenRow how)
{
    const HistoryPanel& panel = app.history_panel;
    const TrailEntry* const entry = entry_on_line(panel, line);
    if (!entry)
        return;
    // A copy, because opening a page can change the panel that the entry points into.
    const VisitRecord newest = panel.visits[entry->first];
    // AsUsual rewinds when the setting is on, and Otherwise when it is off. InNewTab is excluded
    // by name, or it would behave like Otherwise.
    const bool rewind = panel.from_log && how != OpenRow::InNewTab &&
                        (how == OpenRow::AsUsual) == app.view_settings.history_rewinds;
    if (rewind && nav_rewind_to_visit(app, visit_ids(panel, *entry)))
        return;

    // These fields of App hold only for the call of open_address() and are reset after it, so that
    // the next page opened does not inherit them.
    app.next_visit = {VisitKind::History, newest.id, rewind};
    if (const auto seen =
            newest.observation == 0 ? std::nullopt : database()->load_observation(newest.observation))
        app.pending_snapshot_id = seen->snapshot_id;
    app.open_in_new_tab = how == OpenRow::InNewTab;
    open_address(app, newest.address);
    app.open_in_new_tab = false;
    app.pending_snapshot_id.clear();
    app.next_visit = {};
}

bool remove_history_line(App& app, int line)
{
    HistoryPanel& panel = app.history_panel;
    const TrailEntry* const entry = entry_on_line(panel, line);
    // Without the log, the rows of a single tab are its own back and forward entries, which are
    // not removed from here.
    if (!entry || (panel.from_log ? !remove_logged_visits(app, *entry) : panel.this_tab))
        return false;
    // Erases every occurrence of the address, not just the one on this line.
    if (!panel.from_log)
        std::erase(app.session_visits, panel.visits[entry->first].address);
    // The label has to be made before reload(), which replaces what `entry` points to.
    flash_status(app, "Removed from history: " + entry_label(panel, *entry));

    ++app.visit_generation;
    reload(app);
    // A heading is always followed by a row.
    panel.selected = std::min(line, static_cast<int>(panel.lines.size()) - 1);
    if (panel.selected >= 0 && !entry_on_line(panel, panel.selected))
        ++panel.selected;
    return true;
}

}  // namespace quorvel::app

/*
 * Keeps the back and forward history of each view, with the place that the reader had in each
 * page. push_nav_history() adds an entry on arrival and records the visit, while
 * sync_nav_history() goes over the live views and either saves their positions or completes a step
 * back or forward. `pending` links the two: while it is not -1, the current entry is a page still
 * awaited, and its saved place must not be overwritten by what the view shows meanwhile. Tiles
 * that follow the split history are left out of this syncing.
 */
#include "app/history/nav_history.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/fetch/fetch_jobs.h"
#include "app/history/visit_recording.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/tile_pages.h"
#include "app/hypertext/view_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/left_place.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

bool shows_placeholder(App& app, int view)
{
    const DocBuffer* const buffer = find_buf(app, view_pane(app, view).buffer);
    return buffer && buffer->placeholder;
}

std::string address_shown(App& app, int view)
{
    return pane_address(app, view_pane(app, view));
}

void finish_step_if_arrived(App& app, int view, NavHistory& history)
{
    const NavHistoryEntry* const entry = history.current_entry();
    // The history has moved on since the step began, so there is nothing left to restore.
    if (!entry || history.pending != history.current) {
        history.pending = -1;
    } else if (entry->address == address_shown(app, view) && !pane_fetch(app, view) &&
               !shows_placeholder(app, view)) {
        Pane& pane = view_pane(app, view);
        restore_position(app, pane, entry->selection, entry->scroll);
        return_to_left_place(app, pane, entry->left, entry->scroll);
        history.pending = -1;
    }
}

bool names_same_page(std::string_view entry, std::string_view shown)
{
    // Addresses that differ only in the place within the page count as the same. An empty one
    // matches only another empty one.
    return entry == shown ||
           (!entry.empty() && !shown.empty() && parse_locator(entry).page == parse_locator(shown).page);
}

bool has_own_history(const App& app, int view)
{
    return is_view_slot(view) && !follows_split_history(app, view);
}

const NavLink* if_on_page(App& app, int view, const NavLink& link)
{
    // A link has a position only on the page it starts from. The result points to the argument, so
    // callers must pass a link that is stored somewhere.
    return !link.target.empty() && link.from == address_shown(app, view) ? &link : nullptr;
}

}  // namespace

bool nav_history_push(NavHistory& history, NavHistoryEntry entry, std::size_t limit, bool force)
{
    const NavHistoryEntry* const current = history.current_entry();
    // `force` permits a repeat of the current address, but not an empty one.
    if (entry.address.empty() || (!force && current && current->address == entry.address))
        return false;
    std::vector<NavHistoryEntry>& entries = history.entries;
    // Drops the entries ahead of the current one. With five entries and `current` 2, three are
    // kept, and the new one becomes index 3. In an empty history `current` is -1, which keeps
    // none.
    entries.resize(std::min(entries.size(), static_cast<std::size_t>(history.current + 1)));
    entries.push_back(std::move(entry));
    // The oldest entries go first, so `current` is set only after this, from the final size.
    if (entries.size() > limit)
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(limit));
    history.current = static_cast<int>(entries.size()) - 1;
    return true;
}

void nav_history_capture(NavHistory& history, std::string_view address, const Selection& selection,
                         double scroll)
{
    NavHistoryEntry* const entry = history.current_entry();
    // During a step the view may still show the page being left, whose position does not belong to
    // the current entry.
    if (history.pending != -1 || !entry || !names_same_page(entry->address, address))
        return;
    // The address changed within the page without a navigation, as a click drops the place that the page
    // was opened at: the entry names what the view shows, so that the place it keeps is still the view's.
    if (entry->address != address)
        entry->address = address;
    entry->selection = selection;
    // A scroll that is not finite leaves the last good one in place.
    if (std::isfinite(scroll))
        entry->scroll = std::max(scroll, 0.0);
}

void capture_view_position(App& app, int view)
{
    const Pane& pane = view_pane(app, view);
    nav_history_capture(view_nav(app, view), address_shown(app, view), pane.sel, pane.scroll_y);
}

void remember_left_place(App& app, int view)
{
    if (follows_split_history(app, view))
        remember_tile_place(app, view);
    // Must come before the entry is used: it updates the entry's address and its scroll, on which
    // leave_place() below relies.
    capture_view_position(app, view);
    NavHistory& history = view_nav(app, view);
    NavHistoryEntry* const entry = history.current_entry();
    Pane& pane = view_pane(app, view);
    if (history.pending == -1 && entry && entry->address == address_shown(app, view)) {
        entry->left = leave_place(app, pane, entry->scroll);
    } else if (DocBuffer* const buffer = find_buf(app, pane.buffer); buffer && !entry) {
        // A new document has no address for its history to keep a place under.
        const double scroll = std::max(pane.scroll_y, 0.0);
        buffer->unrecorded_place = {pane.sel, scroll, leave_place(app, pane, scroll)};
    }
}

bool follows_split_history(const App& app, int view)
{
    return is_tile_slot(view) && split_browsing(app);
}

void push_nav_history(App& app, int view, const std::string& address)
{
    if (!is_view_slot(view) || address.empty())
        return;
    NavHistoryEntry entry;
    entry.address = canonical_address(address);
    note_visited_address(app, entry.address);
    split_history_note(app, view, address);

    const Pane& pane = view_pane(app, view);
    // The view's position belongs to the new entry only if the page is already showing. Otherwise
    // the entry keeps its defaults.
    if (address_shown(app, view) == entry.address) {
        entry.selection = pane.sel;
        entry.scroll = pane.scroll_y;
    }
    NavHistory& history = view_nav(app, view);
    // The link is taken out even if it is not used, so that it cannot attach to a later page. It
    // is kept only if it started on the entry being left.
    NavLink link = std::exchange(history.link, {});
    if (const NavHistoryEntry* const left = history.current_entry(); left && link.from == left->address)
        entry.link = std::move(link);
    // A new arrival cancels any step still under way.
    history.pending = -1;

    // The previous visit has to be read before the push moves `current`.
    Arrival arrival{.previous = history.current_visit(),
                    .kind = std::exchange(history.visit.kind, std::nullopt)};
    arrival.pushed = nav_history_push(history, std::move(entry), kNavHistoryLimit, false);
    // The visit is recorded even when the push was refused as a repeat; `pushed` tells the two
    // cases apart.
    record_visit(app, history, find_buf(app, pane.buffer), arrival);
    app.history_panel.stale = true;
    note_entry_snapshot(app, view);
}

void note_entry_snapshot(App& app, int view)
{
    if (!is_view_slot(view))
        return;
    NavHistoryEntry* const entry = view_nav(app, view).current_entry();
    const DocBuffer* const buffer = find_buf(app, view_pane(app, view).buffer);
    // A placeholder is not the page itself, so its buffer must not give the entry a snapshot.
    if (!entry || !buffer || buffer->placeholder || buffer->observation.snapshot_id.empty())
        return;
    // The buffer may hold another page than the entry names, whose snapshot would be wrong for it.
    // The place within the page does not matter.
    if (parse_locator(address_shown(app, view)).page == parse_locator(entry->address).page)
        entry->snapshot = buffer->observation.snapshot_id;
}

void sync_nav_history(App& app)
{
    for (const int view : live_views(app)) {
        if (follows_split_history(app, view))
            continue;
        NavHistory& history = view_nav(app, view);
        // A tile with a scroll still to be applied is not where it will end up, and saving now
        // would overwrite the entry with a passing position. The slot test comes first because
        // `pending_scroll` is indexed by tile.
        const bool scroll_awaited =
            is_tile_slot(view) && app.pending_scroll[static_cast<std::size_t>(view)] >= 0;
        if (history.pending != -1)
            finish_step_if_arrived(app, view, history);
        else if (!scroll_awaited && !shows_placeholder(app, view))
            capture_view_position(app, view);
    }
}

const NavLink* forward_nav_link(App& app, int view)
{
    if (!has_own_history(app, view))
        return nullptr;
    NavHistory& history = view_nav(app, view);
    const NavHistoryEntry* const entry = history.current_entry();
    // At the last entry there is nothing ahead, and this test is what makes std::next() below
    // valid. An entry holds the link that led to it, so the link forward is found in the one
    // after.
    if (history.pending != -1 || !entry || entry == &history.entries.back() ||
        entry->address != address_shown(app, view))
        return nullptr;
    return if_on_page(app, view, std::next(entry)->link);
}

const NavLink* pending_nav_link(App& app, int view)
{
    // Until the page arrives, the link clicked waits in the history itself; push_nav_history()
    // then moves it into the new entry. Fetches for other purposes do not count.
    const FetchJob* const job = has_own_history(app, view) ? pane_fetch(app, view) : nullptr;
    return job && job->purpose == FetchPurpose::Navigate ? if_on_page(app, view, view_nav(app, view).link)
                                                         : nullptr;
}

}  // namespace quorvel::app

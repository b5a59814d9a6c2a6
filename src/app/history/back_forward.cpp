/*
 * Moves the focused view through its list of visited pages, and finds the way back to a given
 * visit. A step is checked against the list's range, the place being left is remembered, and the
 * target becomes the current entry only if its address opens. Views that follow the split history
 * hand their steps to it, and the search for a visit passes them over.
 */
#include "app/history/back_forward.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/history/nav_history.h"
#include "app/hypertext/split_history.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

/// Opens an entry of the focused view's history. Its reading position returns once the page is there.
bool nav_go(App& app, int index)
{
    remember_left_place(app, app.focus);
    NavHistory& before = view_nav(app, app.focus);
    // A copy, because opening the address may change or move the history that holds the entry.
    const NavHistoryEntry target = before.entries[static_cast<std::size_t>(index)];
    before.pending = index;
    before.link = {};

    // Set for this one opening and cleared whether or not it succeeds, so that a later one does
    // not pick it up.
    app.pending_snapshot_id = target.snapshot;
    const bool opened = navigate_to_url(app, target.address, false);
    app.pending_snapshot_id.clear();

    // The page may have gone into another buffer, which took the history along.
    NavHistory& after = view_nav(app, app.focus);
    if (opened) {
        after.current = index;
        sync_nav_history(app);
    } else {
        // `current` is left alone, so after a failure the view still stands on its old entry.
        after.pending = -1;
    }
    return opened;
}

std::optional<int> nearest_entry_of(const NavHistory& history, const std::vector<VisitId>& visits)
{
    std::optional<int> best;
    int index = 0;
    for (const NavHistoryEntry& entry : history.entries) {
        const bool wanted = entry.visit_id != 0 && std::ranges::find(visits, entry.visit_id) != visits.end();
        // On a tie the earlier entry stays. With visits 5 8 5 9 5, current index 3 and 5 wanted,
        // indexes 2 and 4 are both one step away and 2 is chosen.
        if (wanted && (!best || std::abs(index - history.current) < std::abs(*best - history.current)))
            best = index;
        ++index;
    }
    return best;
}

}  // namespace

bool can_nav_step(App& app, int delta)
{
    if (follows_split_history(app, app.focus))
        return split_history_can_step(app, delta);
    const NavHistory& history = view_nav(app, app.focus);
    // Added in the wider type, so a large `delta` cannot overflow. With 3 entries and current 2, a
    // step of 1 gives 3 and is refused.
    const std::ptrdiff_t target = std::ptrdiff_t{history.current} + delta;
    return history.current >= 0 && target >= 0 && target < std::ssize(history.entries);
}

bool nav_step(App& app, int delta)
{
    if (follows_split_history(app, app.focus))
        return split_history_step(app, delta);
    return can_nav_step(app, delta) && nav_go(app, view_nav(app, app.focus).current + delta);
}

bool nav_step_if_possible(App& app, int delta)
{
    if (!can_nav_step(app, delta))
        return false;
    nav_step(app, delta);
    return true;
}

void go_back_or_forward(App& app, int delta)
{
    if (!nav_step_if_possible(app, delta))
        flash_status(app, delta < 0 ? "No previous page" : "No next page");
}

bool nav_rewind_to_visit(App& app, const std::vector<VisitId>& visits)
{
    for (const int view : views_from_focused(app)) {
        const NavHistory& history = view_nav(app, view);
        if (follows_split_history(app, view) || history.current < 0)
            continue;
        if (const std::optional<int> index = nearest_entry_of(history, visits)) {
            // `nav_go` works on the focused view, so the focus has to move first.
            if (view != app.focus)
                focus_view(app, view);
            // A view already on the entry counts as success without opening it again. The first
            // view with a match decides, even when its page fails to open.
            return *index == history.current || nav_go(app, *index);
        }
    }
    return false;
}

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/history/nav_history_record.h"
#include "document/caret.h"

namespace quorvel::app {

struct App;

inline constexpr std::size_t kNavHistoryLimit = 100;

/// Adds an entry after the current one, keeping at most `limit`. Unless forced, the page of the current
/// entry is not added again. True when it was added.
bool nav_history_push(NavHistory& history, NavHistoryEntry entry, std::size_t limit, bool force);

/// Stores the reading position in the current entry, if that is still the page shown. An address that
/// changed within that page without a navigation becomes the entry's.
void nav_history_capture(NavHistory& history, std::string_view address, const Selection& selection,
                         double scroll);

/// Does so with what a view shows now.
void capture_view_position(App& app, int view);

/// Does so as the view leaves its page, for another page or another tab, with the text at its top; and, in
/// a tile of the split's history, in that history too.
void remember_left_place(App& app, int view);

/// Whether the view steps through the history of the split instead of its own.
bool follows_split_history(const App& app, int view);

/// Records that a view has been navigated to an address.
void push_nav_history(App& app, int view, const std::string& address);

/// Makes the view's current entry name the snapshot of the page that it shows.
void note_entry_snapshot(App& app, int view);

/// Restores the position of a step whose page has arrived, and stores that of the others. Called every frame.
void sync_nav_history(App& app);

/// The link of the view's page that Forward would follow, or null. Valid until the history changes.
const NavLink* forward_nav_link(App& app, int view);

/// The link whose page is being loaded, or null. Valid until the history changes.
const NavLink* pending_nav_link(App& app, int view);

}  // namespace quorvel::app

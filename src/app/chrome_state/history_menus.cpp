/*
 * Builds the rows of the Back and Forward menus. build_history_menu flattens the history in use,
 * either the focused view's or that of the split tiles, into a Walk of addresses with a current
 * index, and menu_rows then steps away from that index in each direction.
 */
#include <string_view>
#include <vector>

#include "app/chrome_state/state_areas.h"
#include "app/hypertext/split_history.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

constexpr int kMaxRows = 20;

/// The pages that Back and Forward walk, oldest first.
struct Walk {
    // These views borrow their text from the history, so a Walk must be used up before the history
    // changes; menu_rows copies the text into its rows.
    std::vector<std::string_view> addresses;
    int current = -1;

    bool has(int index) const { return index >= 0 && index < static_cast<int>(addresses.size()); }
};

Walk view_walk(const NavHistory& history)
{
    Walk walk;
    walk.current = history.current;
    for (const NavHistoryEntry& entry : history.entries)
        walk.addresses.push_back(entry.address);
    return walk;
}

Walk split_walk(const App& app)
{
    Walk walk;
    int position = 0;
    int count = 0;
    if (!split_history_position(app, position, count))
        return walk;
    // The position counts from 1, so position 3 is index 2.
    walk.current = position - 1;
    for (const SplitHistoryLevel& level : app.split_levels) {
        if (level.pages.empty())
            walk.addresses.push_back(level.source.path);
        for (const SplitHistoryEntry& page : level.pages)
            walk.addresses.push_back(page.path);
    }
    return walk;
}

std::vector<HistoryMenuItem> menu_rows(const Walk& walk, int direction)
{
    std::vector<HistoryMenuItem> rows;
    // With current at 2 and direction -1 this gives steps -1 and -2, for indexes 1 and 0, and ends
    // where -3 would reach index -1. Multiplying by direction makes the row limit work for both
    // signs.
    for (int steps = direction; steps * direction <= kMaxRows && walk.has(walk.current + steps);
         steps += direction)
        rows.push_back({.label = std::string(walk.addresses[walk.current + steps]), .steps = steps});
    return rows;
}

}  // namespace

void build_history_menu(App& app, UiAddressState& state)
{
    const Walk walk = split_browsing(app) && is_tile_slot(app.focus) ? split_walk(app)
                                                                     : view_walk(view_nav(app, app.focus));
    if (!walk.has(walk.current))
        return;
    state.back_history = menu_rows(walk, -1);
    state.forward_history = menu_rows(walk, 1);
}

}  // namespace quorvel::app

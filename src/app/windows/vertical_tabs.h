#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::app {

struct App;
struct FloatWindow;

// The window that shows the tabs as a tree, each below the one that it was opened from.

struct TabRow {
    std::size_t tab = 0;  ///< Its place in the tab strip.
    int depth = 0;

    bool operator==(const TabRow&) const = default;
};

std::vector<TabRow> vertical_tab_rows(const App& app);
int vertical_tab_height(const App& app);

/// Selects the tab of the row at a point, or closes it if the point is on its close mark.
void click_vertical_tabs(App& app, const FloatWindow& window, int x, int y);

void draw_vertical_tabs(App& app);

}  // namespace quorvel::app

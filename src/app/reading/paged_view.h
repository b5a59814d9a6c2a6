#pragma once

// A spread is one row of pages that are shown together.

namespace quorvel::app {

struct App;
struct Pane;

/// Whether the view is read page by page, by its own choice or by default.
bool pane_paged(const App& app, const Pane& pane);
void set_paged(App& app, Pane& pane, bool on);

int page_bar_h(const App& app);

/// How many pages the view's next layout sets side by side.
int pane_page_columns(App& app, Pane& pane);

/// Cuts the view's fresh layout into pages.
void paginate_pane(App& app, Pane& pane, int columns, float column_pitch);

/// The scroll offset at which a spread begins, and the spread at an offset.
float spread_scroll(const Pane& pane, unsigned spread);
unsigned spread_at(const Pane& pane, float y);

void page_goto_spread(App& app, Pane& pane, unsigned spread);

/// Turns by spreads. True when the view moved.
bool page_turn(App& app, Pane& pane, int delta);

}  // namespace quorvel::app

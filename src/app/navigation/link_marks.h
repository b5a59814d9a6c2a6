#pragma once

// Each brings one of a view's sets of marked links up to date, and costs little when nothing has changed.

namespace quorvel::app {

struct App;

void update_visited_links(App& app, int view);
void update_open_tab_links(App& app, int view);
void update_playing_links(App& app, int view);

}  // namespace quorvel::app

#pragma once

#include <string>

#include "app/history/nav_history_record.h"

namespace quorvel::app {

struct App;

/// Loads the view's page again, past the page cache, and keeps the place shown.
void refetch_page(App& app, int view);

/// Follows a link that begins with "#" as a navigation. False when it names nothing in the page.
bool navigate_anchor_link(App& app, int view, const std::string& href, NavLink link);

/// What Enter does in a page: folds or unfolds the stretchtext at the caret, or follows the link there.
void activate_at_caret(App& app);

}  // namespace quorvel::app

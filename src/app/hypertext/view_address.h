#pragma once

#include <string>

#include "document/document.h"
#include "store/bookmark_line.h"

namespace quorvel::app {

struct App;
struct Pane;

/// The full address of what a view shows: its page, cuts and point.
std::string pane_address(App& app, Pane& pane);

/// The address of one block of the view's page.
std::string block_address(App& app, Pane& pane, NodeId node);

/// The view's page on the web; empty when it has none.
std::string pane_web_url(App& app, Pane& pane);

/// What to hand to a web browser; empty when there is nothing.
std::string pane_browser_url(App& app, Pane& pane);

/// A bookmark of the view's selection or page; `with_point` makes it one of the reading position.
Bookmark bookmark_for_view(App& app, Pane& pane, bool with_point);

}  // namespace quorvel::app

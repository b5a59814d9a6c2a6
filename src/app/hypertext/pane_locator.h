#pragma once

#include <string>

#include "document/document.h"

namespace quorvel::app {

struct App;
struct Pane;

/// The address of a view's page, without cuts or point. Empty for a new tab.
std::string pane_page(App& app, Pane& pane);

/// Forgets the view's cuts and point, and any document derived through them.
void reset_pane_locator(Pane& pane);

/// The block that the view is narrowed to, if any.
NodeId pane_cut(App& app, Pane& pane);

/// Narrows the view to a block; `kNoNode` widens it again.
void set_pane_cut(App& app, Pane& pane, NodeId node);

void clear_pane_point(App& app, Pane& pane);

}  // namespace quorvel::app

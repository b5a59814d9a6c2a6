#pragma once

#include <vector>

#include "document/node.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Narrows the focused view to the section of its caret, or widens it again.
void toggle_section_focus_mode(App& app);

/// The blocks of a view that find does not search.
std::vector<NodeId> find_skips(App& app, Pane& pane);

}  // namespace quorvel::app

#pragma once

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;
struct Pane;
struct ViewAnchor;

/// Lays out every live view.
void layout_panes(App& app);

/// Asks for a new layout when a view has been scrolled near the edge of what is laid out.
void ensure_virtual_layout(App& app, Pane& pane);

/// The reading anchor at a point of a view's document area.
ViewAnchor view_anchor_at(App& app, Pane& pane, float x, float y);

/// Forgets the measured heights in every view of a buffer.
void drop_height_hints_for_buf(App& app, BufferId buffer);

}  // namespace quorvel::app

#pragma once

#include <string>

#include "app/shell/ids.h"
#include "document/document.h"

// In trail mode the two tiles share one history: the right one shows what was opened from the left one.

namespace quorvel::app {

struct App;

/// Whether the split is shown, and in trail mode.
bool split_browsing(const App& app);

void enter_tile_trail(App& app);

/// Forgets the whole history and the trail, as when the tiles come to show other documents.
void reset_split_view(App& app);

/// Keeps the reading positions of the history, and the mark of the trail, true to the tiles. Called every
/// frame.
void update_split_history(App& app);

/// Notes a navigation of one of the tiles, if they are in trail mode.
void split_history_note(App& app, int view, const std::string& path);

/// A negative direction is back, any other forward.
bool split_history_can_step(const App& app, int direction);
bool split_history_step(App& app, int direction);
bool split_history_jump(App& app, int delta);

/// Where in the history the tiles are, counted from 1. False when it is empty.
bool split_history_position(const App& app, int& position, int& count);

/// The link in the view whose target the right tile shows; empty for none.
const std::string& split_trail_href(const App& app, int view);

/// The block in the view that this link aims at, if any.
NodeId split_trail_target(App& app, int view);

/// The link in the view that a step forward would follow; empty for none.
const std::string& split_history_forward_href(App& app, int view);

/// Whether a live view other than this one shows the buffer.
bool shown_anywhere_else(App& app, BufferId buffer, int view);

}  // namespace quorvel::app

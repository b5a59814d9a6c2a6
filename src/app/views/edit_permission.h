#pragma once

#include <string_view>

#include "app/shell/ids.h"

// Which documents take edits. Foreign content is read-only; anything else may be locked.
namespace quorvel::app {

struct App;
struct Pane;

/// Whether the path lies in the installed data directory, whose files start out locked.
bool default_locked(std::string_view path);

bool pane_locked(const App& app, const Pane& pane);

/// Locks or unlocks the pane's buffer for as long as it holds its present path.
void set_pane_locked(App& app, const Pane& pane, bool locked);

/// Whether the pane shows foreign content or a source view.
bool pane_read_only(const App& app, const Pane& pane);
bool focused_read_only(const App& app);

/// Whether the buffer exists and is neither foreign, nor a placeholder, nor locked.
bool buffer_takes_edits(const App& app, BufferId id);

/// Whether editing commands must be refused in this pane.
bool pane_refuses_edits(const App& app, const Pane& pane);

/// Whether unlocking the pane would let it take edits: it is locked, and nothing else refuses them.
bool unlocking_allows_edits(const App& app, const Pane& pane);

/// Whether editing commands must be refused in the focused view.
bool browsing(const App& app);

/// Why edits are refused in this pane, or in the focused view, for the status line.
const char* no_edit_notice(const App& app, const Pane& pane);
const char* no_edit_notice(const App& app);

}  // namespace quorvel::app

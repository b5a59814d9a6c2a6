#pragma once

// The arrangement of tabs, tiles and windows, kept from one run to the next.
namespace quorvel::app {

struct App;

/// Writes the session file now, unless saving is off.
void save_session(App& app);

/// Writes the session file if it has changed, looking at most once a second.
void autosave_session(App& app);

/// Brings back what the last run saved. Scroll offsets wait for `apply_pending_scroll`.
void restore_session(App& app);

/// Scrolls each tile to its restored offset, once its page is there and laid out.
void apply_pending_scroll(App& app);

}  // namespace quorvel::app

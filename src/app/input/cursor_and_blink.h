#pragma once

#include "ui/core/system_cursor.h"

struct SDL_Cursor;

namespace quorvel::app {

struct App;

/// Shows the caret, and starts its blinking afresh.
void reset_blink(App& app);

/// Forgets what is under the pointer, but for a bookmark's icon.
void clear_interaction_hover(App& app);

/// Makes the system cursors at start-up, and frees them at shutdown.
void create_cursors(App& app);
void destroy_cursors(App& app);

SDL_Cursor* system_cursor(const App& app, SystemCursor shape);

/// Shows a mouse cursor; null for the default one.
void set_cursor(App& app, SDL_Cursor* cursor);

}  // namespace quorvel::app

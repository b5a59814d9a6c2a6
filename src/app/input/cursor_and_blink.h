#pragma once

namespace quorvel::app {

struct App;

/// Shows the caret, and starts its blinking afresh.
void reset_blink(App& app);

/// Forgets what is under the pointer, before the document there changes.
void clear_interaction_hover(App& app);

/// Makes the system cursors at start-up, and frees them at shutdown.
void create_cursors(App& app);
void destroy_cursors(App& app);

}  // namespace quorvel::app

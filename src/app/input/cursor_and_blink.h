#pragma once

namespace quorvel::app {

struct App;

/// Shows the caret, and starts its blinking afresh.
void reset_blink(App& app);

/// Forgets what is under the pointer, before the document there changes.
void clear_interaction_hover(App& app);

}  // namespace quorvel::app

#pragma once

namespace quorvel::app {

struct App;

/// Shows the caret, and starts its blinking afresh.
void reset_blink(App& app);

}  // namespace quorvel::app

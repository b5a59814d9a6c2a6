#pragma once

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;

/// Fills a fresh state with all that the chrome shows in this frame. Of the `App` it changes only caches,
/// the pinned style and the gamepad's cursor.
void build_ui_state(App& app, UiState& state);

}  // namespace quorvel::app

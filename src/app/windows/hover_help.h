#pragma once

namespace quorvel::app {

struct App;

/// Explains what is under the pointer. Called every frame, after the chrome.
void update_hover_help(App& app);

/// Opens or closes the hover help window.
void toggle_hover_help(App& app);

}  // namespace quorvel::app

#pragma once

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;

void toggle_related_sites(App& app);

/// Makes the list follow the focused page, or stay with its site.
void toggle_related_follow(App& app);

void refresh_related_sites(App& app);

/// Follows the focused page and takes in finished loads. Called every frame.
void update_related_sites(App& app);

void related_ui_state(App& app, UiState& state);

}  // namespace quorvel::app

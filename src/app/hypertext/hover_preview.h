#pragma once

// The right tile can show, for as long as the pointer stays, the target of a link in the left one.

#include <string>

#include <SDL3/SDL_rect.h>

namespace quorvel::app {

struct App;

/// Starts and ends the preview. Called every frame.
void update_split_preview(App& app);

/// Keeps the previewed page.
void commit_split_preview(App& app);

/// Puts back what the right tile showed before.
void revert_split_preview(App& app);

/// Keeps the preview when the person is about to edit it in the focused right tile.
void commit_preview_before_edit(App& app);

/// The label that says the right tile shows a preview: its words and its box, clear of the tiles' mode
/// button.
struct PreviewBadge {
    std::string label;
    SDL_Rect box{};
};
PreviewBadge preview_badge(const App& app);

void draw_preview_badge(App& app, int view);

}  // namespace quorvel::app

#pragma once

// The right tile can show, for as long as the pointer stays, the target of a link in the left one.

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

void draw_preview_badge(App& app, int view);

}  // namespace quorvel::app

#pragma once

struct SDL_Rect;

namespace quorvel::app {

struct App;

/// Carries out a pending change of the UI scale. It restarts the chrome, so call it between frames.
void apply_ui_scale(App& app);

/// Hides or shows the menus and toolbars, and says so.
void toggle_chrome(App& app);

/// Fills a rectangle with the page colour of the current style, and leaves blending off.
void fill_doc_paper(App& app, const SDL_Rect& rect);

}  // namespace quorvel::app

#pragma once

#include <string>

// Points are in window pixels. A handler answers whether it took the event.

union SDL_Event;
struct SDL_KeyboardEvent;

namespace quorvel::app {

struct App;

/// The tooltip for a point of the media or the speech panel; empty for none.
std::string media_panel_hover(App& app, int x, int y);

void click_media_panel(App& app, int x, int y);
bool right_click_media_panel(App& app, int x, int y);

/// For whichever of the two panels has the keys.
bool media_panel_key(App& app, const SDL_KeyboardEvent& event);

bool media_fullscreen_event(App& app, const SDL_Event& event);

void toggle_media_fullscreen(App& app);
void toggle_media_controls(App& app);

}  // namespace quorvel::app

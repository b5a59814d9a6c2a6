#pragma once

union SDL_Event;
struct SDL_Renderer;

namespace quorvel::app {

struct App;

/// Opens the first gamepad that will open, unless one is open.
void open_first_gamepad(App& app);

/// Takes the press or release of a gamepad button, and the arrival or removal of a gamepad.
void handle_gamepad_event(App& app, const SDL_Event& event);

/// Scrolls with the left stick and turns a page for each pull of a trigger. Once a frame.
void poll_gamepad_axes(App& app);

/// Keeps the stick cursor in sight for a few more seconds.
void note_stick_use(App& app);

bool stick_cursor_visible(const App& app);

/// Draws the stick's arrow with its tip at a point of the window.
void draw_stick_cursor(SDL_Renderer* renderer, int x, int y, bool pressed);

}  // namespace quorvel::app

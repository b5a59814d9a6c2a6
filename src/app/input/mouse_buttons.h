#pragma once

struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;

namespace quorvel::app {

struct App;

/// Whether a row of the window lies between the chrome's top rows and the status line.
bool between_bars(const App& app, int y);

/// Hands the left and right buttons to the pointer handlers. The middle one opens a link in a new tab, or
/// else pastes the clipboard.
void on_button_down(App& app, const SDL_MouseButtonEvent& event);
void on_button_up(App& app, const SDL_MouseButtonEvent& event);

/// Scrolls or turns the pages of what lies under the pointer; with Ctrl, zooms it.
void on_wheel(App& app, const SDL_MouseWheelEvent& event);

}  // namespace quorvel::app

#pragma once

union SDL_Event;

namespace quorvel::app {

struct App;

/// Offers an event to full-screen media, the chrome and then the application's own handlers. Its
/// coordinates are window pixels. The back key may be rewritten to Escape.
void handle_event(App& app, SDL_Event& event);

}  // namespace quorvel::app

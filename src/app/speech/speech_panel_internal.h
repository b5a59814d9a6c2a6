#pragma once

#include <string>

#include <SDL3/SDL_keyboard.h>

#include "app/media/media_layout.h"

// The speech panel's half of the controls that it shares with the media panel.

namespace quorvel::app {

struct App;

/// The contents of the speech panel for its layout.
void draw_speech_controls(App& app, const MediaLayout& layout);

/// What the Follow button would do.
std::string follow_hover(const App& app);

/// A key for the focused speech panel. True when it was taken.
bool speech_panel_key(App& app, SDL_Keycode key, SDL_Keymod modifiers);

}  // namespace quorvel::app

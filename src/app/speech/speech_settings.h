#pragma once

#include <string>

#include "app/media/media_state.h"

// The choices of the speech panel's speed and voice menus. Each takes the word of the chosen entry and the
// menu it was chosen from.

namespace quorvel::app {

struct App;

/// A word that names one of the speech rates makes it the rate.
void choose_speech_rate(App& app, const MediaMenu& menu, const std::string& word);

/// A voice's name, "" for the engine's default, or `kAuthorVoicesWord` to switch voices per speaker.
void choose_speech_voice(App& app, const MediaMenu& menu, const std::string& word);

/// No voice's name holds a line feed.
inline constexpr std::string_view kAuthorVoicesWord = "\nauthor_voices";

}  // namespace quorvel::app

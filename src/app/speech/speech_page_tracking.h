#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Moves on to the next sentence, and keeps track of the page being read. Called every frame.
void update_speech(App& app);

void toggle_speech_follow(App& app);

/// Carries out "show", "copy-url" or "copy-title" for the page being read.
void speech_action(App& app, const std::string& word);

}  // namespace quorvel::app

#pragma once

#include <memory>

#include "app/media/media_state.h"
#include "audio/audio_load.h"

// The clips of a reading: each sentence is spoken by the speech engine on a thread of its own, and the
// next one is made while the current one plays.

namespace quorvel::app {

struct App;

/// Asks the thread that makes the clip to give up. Null is ignored.
void cancel_speech_load(const std::shared_ptr<AudioLoad>& load);

/// Has the player load the current sentence's clip, taking the one made ahead when it is that sentence's.
void load_speech_clip(App& app);

/// Makes the next sentence's clip, unless one is already being made.
void prefetch_speech_clip(App& app);

/// Starts a thread that asks the engine for its voices.
std::shared_ptr<SpeechVoiceLoad> start_voice_list();

/// Fetches the voices for casting the speakers, when that is wanted and not done yet.
void preload_speech_cast(App& app);

/// From 0 to 1.
void set_speech_volume(App& app, float volume);

}  // namespace quorvel::app

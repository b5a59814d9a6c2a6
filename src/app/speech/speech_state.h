#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/media/media_state.h"
#include "app/shell/ids.h"
#include "audio/audio_load.h"
#include "audio/speech_sentences.h"
#include "document/document.h"

namespace quorvel::app {

/// A document being read aloud. There is a reading while there are sentences.
struct SpeechReader {
    /// What the sentences were made from.
    BufferId buffer = kNoBuffer;
    int view = kNoView;
    std::uint64_t buffer_version = 0;
    NodeId cut = kNoNode;
    bool reader = false;
    std::string address;
    std::string title;
    std::string lang;

    bool away = false;    ///< The view shows another buffer for now.
    bool lost = false;    ///< The page has changed or gone, and the reading goes on without it.
    bool refind = false;  ///< The lost page has been asked for again.

    std::vector<SpeechSentence> sentences;
    std::vector<std::string> speakers;  ///< Their keys, in the order in which they first speak.
    double total_time = 0;

    std::size_t index = 0;  ///< Of the current sentence.
    double fraction = 0;    ///< How much of it counts as spoken while no clip is playing.
    bool playing = false;
    bool finished = false;

    std::size_t load_index = 0;       ///< The sentence whose clip `load` prepares.
    std::shared_ptr<AudioLoad> load;  ///< A clip made ahead of its turn.
};

struct SpeechState {
    SpeechReader speech;
    float speech_volume = 1;
    bool speech_volume_drag = false;
    std::shared_ptr<SpeechVoiceLoad> speech_voices;  ///< The engine's voices, kept for casting speakers.
};

}  // namespace quorvel::app

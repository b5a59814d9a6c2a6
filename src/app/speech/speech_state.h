#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"
#include "document/document.h"

namespace quorvel::app {

struct SpeechSentence {
    Caret start{};
    Caret end{};
    std::string text{};
    double time = 0;   ///< When it is likely to begin, in seconds at the normal rate.
    int speaker = -1;  ///< Into `SpeechReader::speakers`; -1 for nobody in particular.
};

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
};

struct SpeechState {
    SpeechReader speech;
    float speech_volume = 1;
};

}  // namespace quorvel::app

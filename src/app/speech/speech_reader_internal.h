#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/speech/speech_state.h"

// What the files of the reading aloud share.

namespace quorvel::app {

struct App;

/// A new reading of a view from a caret, and in `start` the sentence at the caret.
SpeechReader read_view(App& app, int view, const Caret& caret, std::size_t& start);

/// Whether the reading's start node is still read in its view.
bool speech_sentence_shown(App& app, const SpeechReader& reading, int view, NodeId node);

/// The texts of the sentences, in order.
std::vector<std::string> sentence_texts(const SpeechReader& reading);

/// Scrolls the reading's view so that the voice is in its middle.
void show_cursor(App& app);

/// Whether the view shows the reading's buffer, unchanged since the sentences were made.
bool reading_view_matches(App& app, int view);

}  // namespace quorvel::app

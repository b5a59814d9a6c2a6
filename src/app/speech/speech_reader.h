#pragma once

#include <optional>

#include "document/caret.h"
#include "foundation/rgba.h"

// Reading a document aloud. Times are in seconds at the chosen rate.

namespace quorvel::app {

struct App;

/// Whether there is a reading, spoken or paused. While there is, the player belongs to it.
bool speech_active(const App& app);

/// Begins a reading of the focused view at a caret, or else at the view's own.
void place_speech_cursor(App& app, std::optional<Caret> caret, bool play);

/// Starts, pauses or resumes.
void speech_toggle(App& app);

/// Falls silent and goes back to the start of the sentence.
void stop_speech(App& app);

void speech_seek(App& app, double time);
double speech_position(const App& app);
double speech_duration(const App& app);

/// How much of the current sentence has been spoken, from 0 to 1.
double speech_sentence_fraction(const App& app);

/// Whether the view scrolls with the voice.
bool speech_following(const App& app);

/// The current sentence in a view, and the part of it that has been spoken. Empty in any other view.
Selection speech_highlight(App& app, int view);
Selection speech_spoken(App& app, int view);

/// The colour behind spoken text, given that behind the rest of its sentence.
Rgba speech_read_color(Rgba base);

void toggle_speech_panel(App& app);
void close_speech_panel(App& app);

}  // namespace quorvel::app

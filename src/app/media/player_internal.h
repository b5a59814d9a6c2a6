#pragma once

#include <string>

#include "app/media/media_state.h"

// What the files of the player share.

namespace quorvel::app {

struct App;

/// The steady clock in seconds: the "now" of a playback.
double steady_seconds();

/// Whether the player has something to play: an output, or a playback that has opened.
bool have_media(const AudioPlayer& player);

/// Whether the player is open at a known length and may be moved in.
bool seekable(const AudioPlayer& player);

/// Whether the item shows its length and may hold a section: neither idle, loading nor failed.
bool settled(const AudioPlayer& player);

/// Puts A and B at a time and 0.2 s or more after it, and takes playing on from there.
void set_section(AudioPlayer& player, double a, double b);

/// Moves what the player's drag holds to a pointer x.
void apply_drag(App& app, int x);

/// Such as "0:05–0:12".
std::string section_text(double start, double end);

/// The seek bar's fraction at a time.
double time_fraction(double time, double duration);

}  // namespace quorvel::app

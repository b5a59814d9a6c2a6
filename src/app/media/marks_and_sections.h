#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Rebuilds the marks of what is playing from the bookmarks, when they or the item changed.
void update_media_marks(App& app);

/// Carries out the word of an entry of the media panel's or the speech panel's menus.
void media_action(App& app, const std::string& word);

/// Sets or removes the section between the markers A and B.
void audio_toggle_ab(App& app);

void audio_toggle_loop(App& app);

}  // namespace quorvel::app

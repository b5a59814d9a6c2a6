#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL_rect.h>

#include "app/media/media_layout.h"
#include "foundation/rgba.h"

// The pieces from which the media and the speech panels are drawn.

namespace quorvel {
class Font;
}

namespace quorvel::app {

struct App;

/// The contents of a panel for its layout, the speech panel's included.
void draw_media_controls(App& app, const MediaLayout& layout);

/// A square button with the glyph of its part.
void draw_button(App& app, const SDL_Rect& rect, MediaPart part, bool hot, bool enabled, bool active);

/// A button with a label, and a downward arrow for one that opens a menu.
void draw_speech_button(App& app, const SDL_Rect& rect, std::string_view label, bool hot, bool active,
                        bool dropdown);

/// A bar filled to a fraction over a lighter buffered share, with a knob when asked.
void draw_bar(App& app, const SDL_Rect& rect, double fraction, Rgba color, bool knob, double buffered);
void draw_knob(App& app, const SDL_Rect& bar, double fraction);

/// The player's time marks and its section on the seek bar.
void draw_seek_marks(App& app, const MediaLayout& layout, const AudioPlayer& player);

/// The status colour of a failed item.
inline constexpr Rgba kFailedText{154, 85, 16};

/// The bytes of the character at a place, by its lead byte alone, never past the end.
std::size_t lead_sequence_size(std::string_view text, std::size_t at);

/// The characters of a text, counted by their lead bytes.
std::size_t lead_sequence_count(std::string_view text);

/// The text cut into at most `max_lines` lines of a width, the last one shortened to fit.
std::vector<std::string> wrap_lines(const Font& font, std::string_view text, int width, int max_lines);

}  // namespace quorvel::app

#pragma once

#include "ui/core/frame.h"
#include "ui/core/menu_requests.h"

namespace quorvel::chrome {

/// Whether the media menu is now the list of voices.
bool media_menu_lists_voices(const UiState& state);

/// Sizes the next window for the list of voices, and keeps it on the screen near `anchor`.
void place_voice_menu(const UiState& state, MenuPoint anchor);

/// The rates, the speeds, the voices or what can be done at a point in time; false when there is none of
/// these.
bool media_menu_items(Frame& frame);

}  // namespace quorvel::chrome

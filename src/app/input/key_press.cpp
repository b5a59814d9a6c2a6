/*
 * Turns SDL keyboard events into KeyPress values and matches those against Chord patterns. The
 * keypad's Enter, plus and minus are folded onto the main keys on the way in, so one table row
 * covers both.
 */
#include "app/input/key_press.h"

#include <algorithm>

namespace quorvel::app {
namespace {

constexpr Chord kModifierKeys[] = {{SDLK_CAPSLOCK}, {SDLK_LCTRL},  {SDLK_LSHIFT}, {SDLK_LALT}, {SDLK_LGUI},
                                   {SDLK_RCTRL},    {SDLK_RSHIFT}, {SDLK_RALT},   {SDLK_RGUI}, {SDLK_MODE}};

SDL_Keycode main_key_for(SDL_Keycode key)
{
    switch (key) {
    case SDLK_KP_ENTER: return SDLK_RETURN;
    case SDLK_KP_PLUS: return SDLK_PLUS;
    case SDLK_KP_MINUS: return SDLK_MINUS;
    default: return key;
    }
}

}  // namespace

bool KeyPress::is(const Chord& chord) const
{
    const KeyFlags flags = (held.ctrl ? kCtrl : 0) | (held.alt ? kAlt : 0) | (held.shift ? kShift : 0) |
                           (event.repeat ? kRepeat : 0);
    // For the chord {SDLK_H, kCtrl, kShift}, Ctrl+H gives flags 1 and matches; Ctrl+Shift+H gives
    // 5, and 5 & 4 is not 0, so it fails.
    return key == chord.key && (flags & chord.with) == chord.with && (flags & chord.without) == 0;
}

bool KeyPress::is_any(std::span<const Chord> chords) const
{
    return std::ranges::any_of(chords, [this](const Chord& chord) { return is(chord); });
}

bool KeyPress::is_modifier() const
{
    return is_any(kModifierKeys);
}

KeyPress key_press_of(const SDL_KeyboardEvent& event, bool chrome_keyboard)
{
    // Only key is folded; event.key still holds the keypad's own code.
    return {.key = main_key_for(event.key),
            .held = modifiers_of(event.mod),
            .chrome_keyboard = chrome_keyboard,
            .event = event};
}

}  // namespace quorvel::app

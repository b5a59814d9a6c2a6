#pragma once

#include <span>

#include <SDL3/SDL_events.h>

#include "app/input/modifiers.h"

namespace quorvel::app {

constexpr Modifiers modifiers_of(SDL_Keymod state)
{
    return {.ctrl = (state & SDL_KMOD_CTRL) != 0,
            .alt = (state & SDL_KMOD_ALT) != 0,
            .shift = (state & SDL_KMOD_SHIFT) != 0};
}

/// What may be true of a key press: any of the bits below.
using KeyFlags = unsigned;
inline constexpr KeyFlags kCtrl = 1;
inline constexpr KeyFlags kAlt = 2;
inline constexpr KeyFlags kShift = 4;
inline constexpr KeyFlags kRepeat = 8;

/// A pattern of key presses. A flag that is neither required nor refused does not matter.
struct Chord {
    SDL_Keycode key;
    KeyFlags with = 0;
    KeyFlags without = 0;
};

/// One key press, as the bindings see it.
struct KeyPress {
    SDL_Keycode key = SDLK_UNKNOWN;  ///< The keypad's Enter, plus and minus count as the main keys.
    Modifiers held;
    bool chrome_keyboard = false;  ///< The chrome wants to keep the keyboard.
    SDL_KeyboardEvent event{};

    bool is(const Chord& chord) const;
    bool is_any(std::span<const Chord> chords) const;

    /// Whether neither Ctrl nor Alt is held.
    bool plain() const { return !held.ctrl && !held.alt; }

    /// Whether the key is one that only modifies others.
    bool is_modifier() const;
};

KeyPress key_press_of(const SDL_KeyboardEvent& event, bool chrome_keyboard);

}  // namespace quorvel::app

#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include <SDL3/SDL_keycode.h>

namespace quorvel::app {

/// One entry of the line of key hints that a view shows: the keys as the line names them, what they do, and
/// the keys themselves, which the view's own key handler takes. An entry for the pointer names no key.
struct KeyHint {
    std::string_view names;
    std::string_view action;  ///< Empty where the keys speak for themselves.
    std::array<SDL_Keycode, 2> keys{};
};

/// The line: each entry's names and action, the entries apart by a middle dot.
std::string key_hint_line(std::span<const KeyHint> hints);

}  // namespace quorvel::app

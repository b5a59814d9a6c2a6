#pragma once

namespace quorvel::app {

/// The modifier keys that are held, on either side of the keyboard.
struct Modifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const Modifiers&) const = default;
};

}  // namespace quorvel::app

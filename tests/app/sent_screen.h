#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "layout/drawing/window_copies.h"

namespace quorvel::test {

/// Brings a screen up to what the frame just ended sent to it from the window: the parts that it painted,
/// or the whole window. Both are rows of four-byte pixels. Answers whether the frame was sent in part.
inline bool take_sent_parts(std::string& screen, const std::string& window, const WindowCopies& copies)
{
    const std::optional<std::vector<Rect>> parts = parts_painted(copies);
    if (!parts || screen.size() != window.size()) {
        screen = window;
        return false;
    }
    const std::size_t pitch = window.size() / static_cast<std::size_t>(copies.window_h);
    const std::size_t pixel = pitch / static_cast<std::size_t>(copies.window_w);
    for (const Rect& part : *parts)
        for (int y = part.y; y < part.bottom(); ++y) {
            const std::size_t at =
                static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(part.x) * pixel;
            const std::size_t length = static_cast<std::size_t>(part.w) * pixel;
            screen.replace(at, length, window, at, length);
        }
    return true;
}

}  // namespace quorvel::test

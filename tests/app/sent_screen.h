#pragma once

#include <cstddef>
#include <string>

#include "layout/renderer.h"

namespace quorvel::test {

/// Brings a screen up to what the frame just ended sent to it from the window: the parts that went to it,
/// or the whole window. Both are rows of four-byte pixels `width` to a row. Answers whether the frame was
/// sent in part.
inline bool take_sent_parts(std::string& screen, const std::string& window, int width,
                            const Renderer::Sent& sent)
{
    if (sent.whole || screen.size() != window.size() || window.empty()) {
        screen = window;
        return false;
    }
    constexpr std::size_t kPixel = 4;
    const std::size_t pitch = static_cast<std::size_t>(width) * kPixel;
    for (const Rect& part : sent.parts)
        for (int y = part.y; y < part.bottom(); ++y) {
            const std::size_t at =
                static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(part.x) * kPixel;
            const std::size_t length = static_cast<std::size_t>(part.w) * kPixel;
            screen.replace(at, length, window, at, length);
        }
    return true;
}

}  // namespace quorvel::test

#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

/// The shapes that the mouse pointer takes.
enum class SystemCursor : std::uint8_t {
    Default,
    Pointer,
    ResizeEastWest,
    ResizeNorthSouth,
    ResizeNorthWest,
    ResizeNorthEast,
    ResizeSouthWest,
    ResizeSouthEast,
    Move,
};

inline constexpr std::size_t kSystemCursorCount = static_cast<std::size_t>(SystemCursor::Move) + 1;

}  // namespace quorvel

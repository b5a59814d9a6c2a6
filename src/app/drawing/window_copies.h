#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/rect.h"

namespace quorvel::app {

/// With the software renderer the window keeps its pixels from one frame to the next, so that a tile's
/// picture is copied into it again only where the picture was painted anew and where the frame before
/// drew something else over it. Whatever a frame draws over a tile, besides its picture, is told here.
struct WindowCopies {
    struct Copy {
        const void* picture = nullptr;
        Rect area;
        std::uint64_t frame = 0;  ///< The frame that copied it there.
    };

    std::uint64_t frame = 0;
    bool kept = false;  ///< Whether this frame finds in the window what the frame before left there.
    int window_w = 0;
    int window_h = 0;
    std::array<Copy, 2> copies;      ///< The last copy of each tile's picture.
    std::vector<Rect> drawn_before;  ///< All that the frame before drew over the pictures.
    std::vector<Rect> drawn;         ///< All that this frame has drawn over them so far.
};

struct WindowCopyState {
    WindowCopies window_copies;
};

/// Starts a frame, in which the window holds what the frame before left there if `keeps_pixels`.
void begin_copies(WindowCopies& copies, bool keeps_pixels, int window_w, int window_h);

/// Tells that something other than a picture was drawn over this part of the window.
void note_drawn(WindowCopies& copies, const Rect& rect);
/// Tells that anything may have been drawn anywhere in the window.
void note_drawn_anywhere(WindowCopies& copies);

/// The rows of `area` into which a tile's picture must be copied now, given the rows of the picture that
/// were painted anew since the frame before, in the picture's own place; nothing stands for all of them.
/// Records the copy.
std::vector<Rect> rows_to_copy(WindowCopies& copies, int tile, const void* picture, const Rect& area,
                               const std::optional<std::vector<Rect>>& painted);

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foundation/rect.h"

namespace quorvel {

/// The pixels of a window, in rows `pitch` bytes apart.
struct WindowPixels {
    const std::byte* data = nullptr;
    int w = 0;
    int h = 0;
    int pitch = 0;
    int pixel = 0;  ///< Bytes to a pixel.
};

/// What the screen shows of a window that keeps its pixels from frame to frame, as the frames sent it
/// there. A frame paints again much that looks as it did, such as the rows of a view under the caret and
/// the bars' soft edges, and of that only what now looks otherwise need go to the screen.
class ScreenCopy {
public:
    /// Of `parts`, the runs of their rows in which the window differs from what the screen shows, each as
    /// wide as its part. A part that reaches into `unchecked`, where the screen was sent the window without
    /// this copy taking it in, is answered whole, and so is every part while the screen is not known.
    std::vector<Rect> differing(const WindowPixels& window, std::span<const Rect> parts,
                                std::span<const Rect> unchecked) const;
    /// Takes these parts of the window in as the screen now shows them, where the rest of it is known.
    void take(const WindowPixels& window, std::span<const Rect> parts);
    /// Takes in the whole window as the screen now shows it.
    void take_whole(const WindowPixels& window);
    /// Nothing is known of what the screen shows.
    void forget();

private:
    bool knows(const WindowPixels& window) const;

    std::vector<std::byte> pixels_;
    int w_ = 0;
    int h_ = 0;
    int pixel_ = 0;
    bool known_ = false;
};

}  // namespace quorvel

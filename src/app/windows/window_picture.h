#pragma once

#include <optional>

#include "app/drawing/pane_bands.h"
#include "app/windows/window_frame.h"
#include "layout/highlight_rects.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {

/// What the Context window draws over its document: the tint of a footnote, the quoted passage and the
/// frame of the block that a link points at, each where it lies in the window.
struct ContextMarks {
    Rect tint;
    Rgba tint_color;
    std::vector<SelRect> passage;
    std::optional<Rect> target;

    bool operator==(const ContextMarks&) const = default;
};

/// A floating window as it was last drawn, frame, client and all but its shadow: two frames that draw it
/// alike find the second copying the picture, which the window's pixels gave once the same look had been
/// drawn twice running, so that a window that changes with every key never waits for its copy.
struct WindowPicture {
    FrameLook frame;
    Rect client;
    ContextMarks marks;
    /// Of the document in the client, which two looks must tell alike; none where it cannot be told.
    std::optional<BandPrint> print;
    TextureHandle texture;
    int w = 0;
    int h = 0;
    bool taken = false;  ///< The texture holds what the look above draws.
};

}  // namespace quorvel::app

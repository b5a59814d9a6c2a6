#pragma once

#include <cstdint>
#include <vector>

#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "typeset/sdl_handles.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {

/// A mark on a scrollbar's track: the row of the track it stands in, and its colour.
struct TrackMark {
    int row = 0;
    Rgba color;

    bool operator==(const TrackMark&) const = default;
};

/// All that the track of a scrollbar shows under its other marks: its size, its colour and the marks of
/// the headings, told by the number that they were last found under (0 for none).
struct TrackLook {
    int w = 0;
    int h = 0;
    Rgba color;
    std::uint64_t headings = 0;

    bool operator==(const TrackLook&) const = default;
};

/// All that a view's scrollbar shows.
struct ScrollbarLook {
    TrackLook track;
    std::vector<TrackMark> under_thumb;
    Rect thumb;
    theme::Hot hot = theme::Hot::Idle;
    std::vector<TrackMark> over_thumb;

    bool operator==(const ScrollbarLook&) const = default;
};

/// A view's scrollbar as it was last drawn, and the picture of its track with the headings' marks, which a
/// long document has hundreds of and which seldom change; so that a frame in which the scrollbar shows the
/// same draws nothing of it, and one in which only the thumb moves copies the track.
struct ScrollbarPicture {
    ScrollbarLook look;
    std::uint64_t number = 0;  ///< Anew whenever the look changes.
    TextureHandle track;
    TrackLook track_look;  ///< What `track` holds.
};

}  // namespace quorvel::app

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/rect.h"

namespace quorvel {

/// With the software renderer the window keeps its pixels from one frame to the next, so that a picture is
/// copied into it again only where the picture was painted anew and where something else was drawn over
/// it since. Whatever a frame draws in the window is told here: a picture's copy under the picture's
/// number, so that it does not count against that picture itself, and all else under none.
struct WindowCopies {
    struct Copy {
        const void* picture = nullptr;
        Rect area;
        std::uint64_t frame = 0;  ///< The frame that copied it there.
        /// Under which the tile's copies are told: they count against whatever they cover, such as a
        /// dialog or a tip over the view, but not against the tile's own next copy.
        std::uint64_t number = 0;
    };

    /// A picture of the chrome, numbered anew whenever it is painted, as it was last copied.
    struct Numbered {
        std::uint64_t picture = 0;
        Rect area;
        std::uint64_t frame = 0;
    };

    struct Drawn {
        Rect rect;
        std::uint64_t picture = 0;  ///< Of the picture whose copy this is; 0 for everything else.
    };

    std::uint64_t frame = 0;
    bool kept = false;         ///< Whether this frame finds in the window what the frame before left there.
    bool screen_lost = false;  ///< The screen no longer shows what the window holds, as after an exposure.
    bool pixels_lost = false;  ///< The window no longer holds what the frames before left there.
    bool send_all = false;     ///< This frame goes to the screen whole.
    int window_w = 0;
    int window_h = 0;
    std::array<Copy, 2> copies;       ///< The last copy of each tile's picture.
    std::vector<Numbered> numbered;   ///< The chrome's pictures copied in this frame or the one before.
    std::vector<Drawn> drawn_before;  ///< All that the frame before drew.
    std::vector<Drawn> drawn;         ///< All that this frame has drawn so far.
    std::vector<Rect> changed;        ///< The parts of the window that this frame has painted so far.
    std::size_t sent = 0;             ///< How many of `changed` went to the screen before the frame's end.
    std::size_t tiles_drawn = 0;      ///< How many of `drawn` the tiles drew, before all that goes over them.
};

/// A number for a picture just painted, that no other painting has had; never 0.
std::uint64_t new_picture_number();

/// Starts a frame, in which the window holds what the frame before left there if `keeps_pixels`.
void begin_copies(WindowCopies& copies, bool keeps_pixels, int window_w, int window_h);

/// Tells that something other than a picture was drawn over this part of the window.
void note_drawn(WindowCopies& copies, const Rect& rect);
/// Tells that anything may have been drawn anywhere in the window.
void note_drawn_anywhere(WindowCopies& copies);
/// Tells that the screen lost what it showed of the window, so that the next frame goes to it whole.
void note_screen_lost(WindowCopies& copies);
/// Tells that the window's pixels were made anew, as whenever its size changes, even where it comes back
/// to the size it had before the next frame: that frame paints it whole.
void note_pixels_lost(WindowCopies& copies);
/// Tells that a picture's own pixels were painted here again, which is no drawing over it.
void note_repainted(WindowCopies& copies, const Rect& rect);

/// The parts of the window that this frame painted, as rectangles from top to bottom that cover them and
/// nothing else, so that only they need go to the screen; nothing when the whole window must, as it must
/// when the window did not keep what the frame before left there.
std::optional<std::vector<Rect>> parts_painted(const WindowCopies& copies);
/// The same of what this frame painted since it last went to the screen.
std::optional<std::vector<Rect>> parts_unsent(const WindowCopies& copies);
/// Tells that what this frame painted so far went to the screen.
void note_sent(WindowCopies& copies);

/// Whether anything that the frame before drew after its tiles reaches into `area`, but for what it drew
/// each within one of the parts `apart`. Asked before a frame begins.
bool drawn_over_tiles(const WindowCopies& copies, const Rect& area, std::span<const Rect> apart = {});

/// Tells that the picture which a tile last copied into the window goes by `now` from here on: a picture
/// that takes its place and that differs from it only in the parts that are told as painted anew.
void note_picture_taken_over(WindowCopies& copies, int tile, const void* was, const void* now);

/// The parts of `area` into which a tile's picture must be copied now, given the parts of the picture that
/// were painted anew since the frame before, in the picture's own place; nothing stands for all of them.
/// What else was drawn over the picture is copied over in rows across the area.
/// Records the copy.
std::vector<Rect> rows_to_copy(WindowCopies& copies, int tile, const void* picture, const Rect& area,
                               const std::optional<std::vector<Rect>>& painted);

/// The rows of `area` into which a picture of the chrome, numbered by `picture`, must be copied now: all of
/// them unless the frame before copied the same picture there, and else those that anything else drew
/// over since. What was told under `answered_for` does not count: a neighbour that draws over the picture
/// and answers for what it leaves there. Tells of the copy.
std::vector<Rect> picture_rows_to_copy(WindowCopies& copies, std::uint64_t picture, const Rect& area,
                                       std::uint64_t answered_for = 0);

/// The parts of `area` over which this frame drew anything from its `first` drawing on, as rectangles from
/// top to bottom that cover them and nothing else.
std::vector<Rect> parts_drawn_since(const WindowCopies& copies, std::size_t first, const Rect& area);

/// The parts of `area` into which this frame copied a tile's picture so far, as rectangles from top to bottom
/// that cover them and nothing else; nothing where the frame has not copied the tile's picture at all.
std::optional<std::vector<Rect>> parts_copied(const WindowCopies& copies, int tile, const Rect& area);
/// Tells that something was drawn over a tile's picture where this frame copied it, alike over every copy:
/// it counts against whatever lies over it, as the copy does, but not against the tile's next copy, which
/// draws it again where it copies.
void note_drawn_with_tile(WindowCopies& copies, int tile, const Rect& rect);

}  // namespace quorvel

#pragma once

#include <optional>
#include <vector>

#include "app/drawing/pane_bands.h"
#include "foundation/rect.h"

namespace quorvel::app {

// An edit that adds a line to its paragraph or takes one away moves every row of the picture below it. Where
// they only moved, by a whole number of pixels, the picture moves them rather than paint them again.

/// Whether two prints are of one picture, whatever their scroll offsets.
bool of_one_picture(const BandPrint& was, const BandPrint& now);

/// How a picture is brought from what one print tells to what another tells where an edit moved the rows
/// below it: its rows above `top` stay where they are, its rows from `from` on move by `distance`, to begin
/// at `top`, and then `rows` are painted again, from the top down.
struct MovedRows {
    int distance = 0;
    int from = 0;
    int top = 0;
    std::vector<Rect> rows;
};

/// How far the lines that two prints of one picture at one scroll offset both show lie apart, where that
/// is a whole number of pixels, not none, and less than the picture's height; nothing else.
std::optional<int> moved_distance(const BandPrint& was, const BandPrint& now);

/// Where `now` is a print of the picture that `was` printed, after a change, and `moved` one of it at
/// `now`'s scroll offset and the distance further, how the picture is brought up to date by moving its
/// rows that only moved and painting the rest: `in_place` are the rows of `now` that differ from `was`.
/// Nothing where the prints are not of one picture.
std::optional<MovedRows> moved_rows(const BandPrint& was, const BandPrint& now, const BandPrint& moved,
                                    const std::vector<Rect>& in_place);

}  // namespace quorvel::app

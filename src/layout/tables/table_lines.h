#pragma once

#include "document/document.h"
#include "layout/layout_result.h"

// Which lines a table draws: those its frame and rules ask for, and whether two of its rules fill the same
// pixels, where a table squeezed to less than a pixel a column would draw them over one another.

namespace quorvel::flow {

/// The lines that a table's `frame` and `rules` ask for; a word the table does not give, or that is not
/// one of theirs, draws them all.
struct TableLines {
    bool top = true;
    bool bottom = true;
    bool left = true;
    bool right = true;
    bool rows = true;
    bool cols = true;
    bool groups = true;  ///< The lines where a head or foot meets the body.
};

/// The lines that `table`'s words ask for.
TableLines lines_of(const NodeView& table);

/// Whether two rules of the same height at the same y are filled as the same whole pixels, wherever the view
/// draws them: it truncates their x after moving them by a whole number of pixels, and their width, which it
/// widens to a pixel. A table squeezed to less than a pixel a column draws dozens of rules on each pixel.
/// Kept clear of a pixel's right edge by more than a float's rounding there, so that no move rounds one of
/// them into the next pixel.
bool fill_the_same_pixels(const LayoutBox& one, const LayoutBox& other);

}  // namespace quorvel::flow

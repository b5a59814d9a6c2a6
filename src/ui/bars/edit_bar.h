#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// How an edit bar fills its width.
struct EditBarFit {
    int groups_shown = 0;  ///< Leading groups drawn as buttons; the rest go under a last menu "»".
    int rows = 1;
};

/// The fit for a bar `width` pixels wide: every group when they fit on one row; else as many as fit on
/// one row beside the "»" menu; and when not even the first group does, every group, wrapped onto rows.
EditBarFit fit_edit_bar(int width, float scale);

/// The editing buttons and menus above each view that has them.
void draw_edit_bars(Frame& frame);

}  // namespace quorvel::chrome

#pragma once

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct LemmyExplorer {
    FieldText<256> filter;
    FieldText<256> new_instance;
};

struct MatrixExplorer {
    FieldText<256> filter;
    FieldText<512> to_open;
};

/// The panel of the Lemmy servers, communities, people and posts that have been seen.
void lemmy_explorer(Frame& frame, LemmyExplorer& explorer);

/// The panel of the Matrix servers, rooms, spaces and people that have been seen.
void matrix_explorer(Frame& frame, MatrixExplorer& explorer);

}  // namespace quorvel::chrome

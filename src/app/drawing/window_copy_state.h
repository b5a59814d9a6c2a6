#pragma once

#include "layout/drawing/window_copies.h"

namespace quorvel::app {

struct WindowCopyState {
    WindowCopies window_copies;
};

}  // namespace quorvel::app

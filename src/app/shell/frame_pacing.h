#pragma once

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;

/// For how many milliseconds nothing will change unless an event arrives; 0 while something is moving.
int time_to_next_frame(const App& app, Ticks now);

}  // namespace quorvel::app

#pragma once

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;

/// For how many milliseconds nothing will change unless an event arrives; 0 while something is moving.
int time_to_next_frame(const App& app, Ticks now);

/// Lets go of the room that the layout engine keeps for the next layout of a whole document once input has
/// paused, as between the letters typed in pages it spares the system clearing the room anew; and of the
/// room it keeps for the pieces of the next column for pages as soon as no view shows pages.
void let_go_of_layout_room_at_rest(App& app, Ticks now);

}  // namespace quorvel::app

#pragma once

namespace quorvel::app {

struct App;

/// Carries on the drag under way, or else notes what lies under the pointer.
void pointer_motion(App& app, int x, int y, bool chrome_wants_mouse);

/// Ends the drag or click that the left button began.
void pointer_left_up(App& app, int x, int y);

/// Lets go of whatever is being dragged, without dropping it anywhere.
void cancel_pointer_drags(App& app);

/// Notes that the pointer has left the window. A drag lasts until its release.
void pointer_leave(App& app);

}  // namespace quorvel::app

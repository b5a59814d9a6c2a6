#pragma once

namespace quorvel::app {

struct App;
struct Pane;

/// Carries on the drag under way, or else notes what lies under the pointer.
void pointer_motion(App& app, int x, int y, bool chrome_wants_mouse);

/// Finds again what lies under a resting pointer once the view there has scrolled or been laid out anew.
void refresh_hover(App& app, bool chrome_wants_mouse);

/// Ends the drag or click that the left button began.
void pointer_left_up(App& app, int x, int y);

/// Scrolls a view so that its scrollbar thumb begins at a height of the window.
void move_pane_thumb(App& app, Pane& pane, float top);

/// Lets go of whatever is being dragged, without dropping it anywhere.
void cancel_pointer_drags(App& app);

/// Notes that the pointer has left the window. A drag lasts until its release.
void pointer_leave(App& app);

}  // namespace quorvel::app

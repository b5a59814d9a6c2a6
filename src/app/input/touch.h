#pragma once

union SDL_Event;
struct SDL_TouchFingerEvent;

namespace quorvel::app {

struct App;

/// Whether a finger is on a touch screen: not made from the mouse, nor on a touchpad. The finger handlers
/// below take only such fingers.
bool from_touch_screen(const SDL_TouchFingerEvent& event);

/// Begins a tap, a drag or a gesture of two fingers.
void touch_finger_down(App& app, const SDL_TouchFingerEvent& event);

/// Carries on the finger's gesture.
void touch_finger_motion(App& app, const SDL_TouchFingerEvent& event);

/// Ends the finger's gesture.
void touch_finger_up(App& app, const SDL_TouchFingerEvent& event);

/// Whether SDL made this mouse event from a touch.
bool is_touch_mouse_event(const SDL_Event& event);

/// Times long presses and carries on momentum; called once a frame.
void update_touch(App& app);

/// Shows how near a resting finger is to a long press. Whether it drew anything.
bool draw_touch_hold(const App& app);

}  // namespace quorvel::app

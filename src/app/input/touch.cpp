/*
 * Turns finger events into scrolling, swipes, selections and mouse presses. The first finger's
 * place picks a mode, which movement, a long hold or a second finger may change; the lift then
 * completes whatever the mode stands for. Because a resting finger sends no events, update_touch
 * must be called regularly to notice long presses and to keep a flicked view coasting. All of this
 * shares one touch record in the app state, which is cleared when a new first finger comes down.
 */
#include "app/input/touch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL3/SDL.h>

#include "app/drawing/pane_scrollbar.h"
#include "app/gallery/gallery_view.h"
#include "app/input/context_click.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/navigation_keys.h"
#include "app/input/pointer_drag.h"
#include "app/input/pointer_press.h"
#include "app/input/touch_gestures.h"
#include "app/input/view_targets.h"
#include "app/prompts/prompt.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "editing/selecting.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr Ticks kLongPressMs = 500;
constexpr int kDividerSlop = 3;
constexpr float kEdgeSwipeSlope = 1.5f;  ///< How much further it must go inward than up or down.

// At scale 1.
constexpr int kEdgeBand = 24;
constexpr float kSwipeDistance = 48;
constexpr int kHoldMarkerWidth = 48;
constexpr int kHoldMarkerHeight = 8;
constexpr int kHoldMarkerGap = 28;

// Speeds are in pixels a second.
constexpr float kMsPerSecond = 1000;
constexpr float kNewSpeedWeight = 0.8f;
// The longest pause between the last movement and the lift that still counts as a flick.
constexpr Ticks kFlickMs = 80;
// Starting to coast takes more speed than going on, which lasts until the speed drops below
// kRestSpeed.
constexpr float kFlickSpeed = 60;
constexpr float kRestSpeed = 15;
constexpr float kCoastSeconds = 0.4f;  ///< In which the speed falls by a factor of e.

SDL_Point pixel_of(TouchPoint point)
{
    return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

Finger finger_of(const App& app, const SDL_TouchFingerEvent& event)
{
    // SDL gives finger positions as fractions of the window, so 0.25 in a window 1600 wide becomes
    // 400.
    return {event.fingerID,
            {event.x * static_cast<float>(app.window_w), event.y * static_cast<float>(app.window_h)}};
}

std::optional<int> index_of(const TouchState& touch, const Finger& finger)
{
    // Only the first count entries are live; those after them may hold fingers already lifted.
    for (int index = 0; index < touch.count; ++index)
        if (touch.fingers[index].id == finger.id)
            return index;
    return std::nullopt;
}

bool takes_two_fingers(TouchMode mode)
{
    return mode == TouchMode::Pinch || mode == TouchMode::ImagePinch || mode == TouchMode::SheetPinch ||
           mode == TouchMode::GutterDrag || mode == TouchMode::WindowSpan;
}

bool awaits_long_press(const TouchState& touch)
{
    // A pending touch leaves its mode as soon as it moves, but one on the chrome keeps it and
    // needs the separate flag.
    return touch.mode == TouchMode::Pending || (touch.mode == TouchMode::Chrome && !touch.chrome_moved);
}

/// How far the first finger is from its start.
TouchPoint travel(const TouchState& touch)
{
    return {touch.fingers[0].at.x - touch.start.x, touch.fingers[0].at.y - touch.start.y};
}

bool has_moved(const TouchState& touch)
{
    // Asks where the finger is now, so it turns false again if the finger comes back to its start.
    return distance(touch.fingers[0].at, touch.start) >= kTouchSlop;
}

/// The column that a swipe from this point would hide or show.
Dock swipeable_column(App& app, int x, int y)
{
    const WorkArea area = soft_client_bounds(app);
    // Dock::Floating stands for no column here. While a prompt or popup is open, or the chrome is
    // hidden, no swipe is offered.
    if (app.chrome_hidden || app.media_fullscreen || app.prompt.kind != PromptKind::None ||
        app.ui->popup_open() || y < area.top || y >= area.bottom)
        return Dock::Floating;
    if (const FloatWindow* const window = float_at(app, x, y))
        return is_column(window->dock) ? window->dock : Dock::Floating;
    // Away from the windows, a strip along each side answers only while the column on that side is
    // hidden, so this swipe can only bring one back.
    const int band = scaled(kEdgeBand, app.ui_scale);
    if (x < band && dock_hidden(app, Dock::Left))
        return Dock::Left;
    return x >= app.window_w - band && dock_hidden(app, Dock::Right) ? Dock::Right : Dock::Floating;
}

/// Whether the finger has gone at least so far the way that toggles its column, and little up or down.
bool swipes_column(const App& app, float least)
{
    const TouchPoint gone = travel(app.touch);
    // A hidden left column is pulled out to the right and a shown one pushed back to the left; the
    // right column mirrors this.
    const bool rightward = (app.touch.edge == Dock::Left) == dock_hidden(app, app.touch.edge);
    // With a least distance of 48, a finger 60 inward and 30 down passes, since 1.5 times 30 is
    // 45. At 50 down it would need 75.
    return (rightward ? gone.x : -gone.x) >= std::max(least, kEdgeSwipeSlope * std::abs(gone.y));
}

TouchMode press_as_mouse(App& app, int x, int y)
{
    // Once the press is sent, the touch can no longer become a swipe, which would leave that press
    // half done.
    app.touch.edge = Dock::Floating;
    pointer_left_down(app, x, y, false);
    return TouchMode::Pointer;
}

TouchMode touch_view(App& app, int x, int y)
{
    TouchState& touch = app.touch;
    touch.view = pane_at(app, touch.start.x, touch.start.y);
    const Pane& pane = app.panes[touch.view];
    if (pane_image_view(pane)) {
        focus_view(app, touch.view);
        touch.image_view = true;
        return TouchMode::ImagePan;
    }
    const bool on_button = tile_mode_button_rect(app).contains(x, y);
    // The divider's area is widened on both sides because a finger is less exact than a mouse.
    const bool on_divider =
        app.split && tile_divider_rect(app).grown(kDividerSlop, kDividerSlop).contains(x, y);
    if (on_button || on_divider || gutter_at(app, x, y) != Gutter::None) {
        touch.popup_shown = on_button && float_resize_at(app, x, y) == 0;
        return press_as_mouse(app, x, y);
    }
    if (pane.paged_live || !pane_scrollbar_track(pane).contains(x, y))
        return TouchMode::Pending;
    // Where a column swipe is still possible, the mode is set but the press is held back. It is
    // delivered when the movement proves to be no swipe, or at the lift.
    return touch.edge == Dock::Floating ? press_as_mouse(app, x, y) : TouchMode::Pointer;
}

TouchMode first_mode(App& app, int x, int y)
{
    const WorkArea area = soft_client_bounds(app);
    if (y < area.top || chrome_covers(app, x, y))
        return TouchMode::Chrome;
    // Below the client area the touch is ignored: neither movement nor lift does anything in this
    // mode.
    if (y >= area.bottom)
        return TouchMode::Done;
    if (!over_float_chrome(app, x, y))
        return touch_view(app, x, y);

    const FloatWindow& window = *float_at(app, x, y);
    // Inside the window's content the touch waits to become a tap, scroll or long press. Its frame
    // and scrollbar get a mouse press at once.
    app.touch.on_window =
        float_client_rect(app, window).contains(x, y) && !client_scrollbar_rect(app, window).contains(x, y);
    return app.touch.on_window ? TouchMode::Pending : press_as_mouse(app, x, y);
}

void begin_touch(App& app, const Finger& finger)
{
    TouchState& touch = app.touch;
    // Clearing the record also stops a view that is still coasting from the last flick.
    touch = {};
    touch.fingers[0] = finger;
    touch.count = 1;
    touch.start = finger.at;
    touch.view = app.focus;
    touch.down_tick = touch.move_tick = now_ticks();
    app.pointer_outside = false;

    const auto [x, y] = pixel_of(finger.at);
    // The column must be known before the mode is chosen, because touch_view reads it and
    // press_as_mouse clears it.
    touch.edge = swipeable_column(app, x, y);
    touch.mode = first_mode(app, x, y);
}

/// Scrolls what the touch began on, and tells whether that moved.
bool scroll_target(App& app, float dy)
{
    if (app.touch.on_window) {
        const auto [x, y] = pixel_of(app.touch.start);
        // Found anew from the starting point at each call, since the window may have closed while
        // it was coasting.
        FloatWindow* const window = float_at(app, x, y);
        if (!window)
            return false;
        const float before = window->scroll;
        window->scroll += dy;
        clamp_window_scroll(app, *window);
        // Compared after clamping, so the answer is false at either end, which lets coast stop
        // there.
        return window->scroll != before;
    }
    Pane& pane = app.panes[app.touch.view];
    const double before = pane.scroll_y;
    if (!pane.paged_live)
        scroll_view_to(app, pane, before + dy);
    return pane.scroll_y != before;
}

void drag_content(App& app, TouchPoint moved)
{
    if (app.touch.on_window || !sheet_touch_pan(app, app.touch.view, moved.x, moved.y))
        scroll_target(app, -moved.y);
}

void measure_speed(TouchState& touch, float dy)
{
    const Ticks now = now_ticks();
    // At least one millisecond is counted, so two events in the same tick do not divide by zero.
    const float seconds = static_cast<float>(std::max<Ticks>(now - touch.move_tick, 1)) / kMsPerSecond;
    // The sign is that of the scroll, opposite to the finger. Moving up 10 pixels in 10 ms
    // measures 1000: from rest the speed becomes 800, and after another such step 960.
    touch.velocity = std::lerp(touch.velocity, -dy / seconds, kNewSpeedWeight);
    touch.move_tick = now;
}

void decide_edge_swipe(App& app)
{
    const TouchMode mode = app.touch.mode;
    const bool undecided = mode == TouchMode::Pending || mode == TouchMode::Chrome ||
                           mode == TouchMode::Pointer || mode == TouchMode::ImagePan;
    // Only direction and slope matter here; the full swipe distance is asked for at the lift.
    if (!undecided || !swipes_column(app, 0))
        return deliver_held_press(app);
    app.ui->touch_long_press(false);
    app.touch.mode = TouchMode::EdgeSwipe;
}

void move_first_finger(App& app, TouchPoint moved)
{
    TouchState& touch = app.touch;
    if (touch.edge != Dock::Floating && touch.mode != TouchMode::EdgeSwipe && has_moved(touch))
        decide_edge_swipe(app);

    const auto [x, y] = pixel_of(touch.fingers[0].at);
    switch (touch.mode) {
    case TouchMode::Pending:
        if (has_moved(touch)) {
            touch.mode = TouchMode::Scroll;
            // The clock restarts here, so the time the finger rested before moving does not lower
            // the measured speed.
            touch.move_tick = now_ticks();
            // The whole way from the start is applied, not just the last step, so the content
            // catches up with the finger.
            drag_content(app, travel(touch));
        }
        break;
    case TouchMode::Scroll:
        drag_content(app, moved);
        measure_speed(touch, moved.y);
        break;
    case TouchMode::SelectWords:
        if (has_moved(touch))
            close_touch_popup(app);
        // The selection does not follow the finger until the menu is gone, so a slight tremble
        // leaves the chosen word alone.
        if (!touch.popup_shown)
            pointer_motion(app, x, y, false);
        break;
    case TouchMode::Chrome: touch.chrome_moved |= has_moved(touch); break;
    case TouchMode::Pointer: pointer_motion(app, x, y, false); break;
    case TouchMode::ImagePan: gallery_pan(app, touch.view, moved.x, moved.y); break;
    default: break;
    }
}

void end_scroll(App& app)
{
    TouchState& touch = app.touch;
    Pane& pane = app.panes[touch.view];
    if (!touch.on_window && pane.paged_live) {
        const TouchPoint gone = travel(touch);
        // The longer axis decides. At scale 1 a move of -70 across and 20 down gives -70, beyond
        // the 48 needed, and turns by 1.
        const float along = std::abs(gone.x) >= std::abs(gone.y) ? gone.x : gone.y;
        if (std::abs(along) >= kSwipeDistance * app.ui_scale)
            page_turn(app, pane, along < 0 ? 1 : -1);
        return;
    }
    if (!touch.on_window) {
        const SheetMode mode = pane.sheet.settings.mode;
        // These sheet modes finish the gesture themselves and do not coast.
        if (pane.sheet.is_sheet && (mode == SheetMode::Single || mode == SheetMode::Spread))
            return sheet_touch_end(app, touch.view);
        pane.sheet.swipe_dx = pane.sheet.swipe_dy = 0;
    }
    touch.coast_tick = now_ticks();
    // A finger that stopped before lifting leaves the view where it is, however fast it moved
    // earlier.
    touch.coasting =
        touch.coast_tick - touch.move_tick <= kFlickMs && std::abs(touch.velocity) >= kFlickSpeed;
}

void end_image_pan(App& app)
{
    const TouchState& touch = app.touch;
    const Pane& pane = app.panes[touch.view];
    if (!pane_image_view(pane))
        return;
    const TouchPoint gone = travel(touch);
    // A touch that did not move is passed on as a click on the picture.
    if (!has_moved(touch)) {
        const auto [x, y] = pixel_of(touch.start);
        gallery_pointer_down(app, touch.view, x, y, SDL_BUTTON_LEFT);
        gallery_pointer_up(app);
    } else if (pane.gallery.zoom == 0 && std::abs(gone.x) >= kSwipeDistance * app.ui_scale &&
               std::abs(gone.x) > std::abs(gone.y)) {
        gallery_step(app, touch.view, gone.x < 0 ? 1 : -1, false);
    }
}

void lift_first_finger(App& app)
{
    TouchState& touch = app.touch;
    const SDL_Point start = pixel_of(touch.start);
    const SDL_Point end = pixel_of(touch.fingers[0].at);
    switch (touch.mode) {
    case TouchMode::Pending:
        // Still pending means a tap. Press and release both use the start, so a small shift of the
        // finger does not become a drag.
        pointer_left_down(app, start.x, start.y, false);
        pointer_left_up(app, start.x, start.y);
        break;
    case TouchMode::SelectWords:
        pointer_left_up(app, end.x, end.y);
        // The menu was closed when the finger moved, so it is opened again for the finished
        // selection.
        if (!touch.popup_shown)
            pointer_right_down(app, start.x, start.y, false);
        break;
    case TouchMode::Pointer:
        // A press still held back has to arrive before its release.
        deliver_held_press(app);
        pointer_left_up(app, end.x, end.y);
        break;
    case TouchMode::EdgeSwipe:
        if (swipes_column(app, kSwipeDistance * app.ui_scale))
            set_dock_hidden(app, touch.edge, !dock_hidden(app, touch.edge));
        break;
    case TouchMode::Scroll: end_scroll(app); break;
    case TouchMode::ImagePan: end_image_pan(app); break;
    default: break;
    }
    // A second finger that stays down finds this mode and moves nothing.
    touch.mode = TouchMode::Done;
    touch.edge = Dock::Floating;
}

bool select_word_under(App& app, const ViewPoint& at)
{
    const auto caret = caret_under(at);
    if (!caret)
        return false;
    leave_prompt(app);
    focus_view(app, at.view);
    at.pane.sel = selection_at(*caret);
    select_word_at(doc_of(app, at.pane), at.pane.sel);
    at.pane.goal_x = at.x;
    // Lets the pointer_motion calls that follow extend the selection as a mouse drag would.
    app.drag_select = true;
    reset_blink(app);
    return true;
}

void long_press(App& app)
{
    TouchState& touch = app.touch;
    const bool on_chrome = touch.mode == TouchMode::Chrome;
    app.ui->touch_long_press(on_chrome);
    touch.edge = Dock::Floating;
    if (on_chrome) {
        touch.mode = TouchMode::Done;
        return;
    }
    const auto [x, y] = pixel_of(touch.start);
    const bool on_text = !touch.on_window && select_word_under(app, {app, touch.view, x, y});
    // In Held neither movement nor lift does anything more; in SelectWords the finger can go on to
    // extend the selection.
    touch.mode = on_text ? TouchMode::SelectWords : TouchMode::Held;
    touch.popup_shown = true;
    if (!on_text)
        return pointer_right_down(app, x, y, false);
    // The menu is for the word just chosen, also when the finger rests between its line and the next, where
    // a press would count as one outside the selection.
    Pane& pane = app.panes[touch.view];
    const Selection word = pane.sel;
    pointer_right_down(app, x, y, false);
    pane.sel = word;
}

void coast(App& app)
{
    TouchState& touch = app.touch;
    const Ticks now = now_ticks();
    // A second call in the same tick would scroll by nothing, which would look like reaching the
    // end and stop the coasting.
    if (now == touch.coast_tick)
        return;
    const float seconds = static_cast<float>(now - touch.coast_tick) / kMsPerSecond;
    const bool moved = scroll_target(app, seconds * touch.velocity);
    touch.coast_tick = now;
    // The decay depends on elapsed time, not on the number of calls: a speed of 1000 is about 368
    // after 0.4 seconds, and falls below 15 after about 1.7.
    touch.velocity *= std::exp(-seconds / kCoastSeconds);
    touch.coasting = moved && std::abs(touch.velocity) >= kRestSpeed;
}

}  // namespace

bool from_touch_screen(const SDL_TouchFingerEvent& event)
{
    // Leaves out the touches that SDL makes from the mouse, and devices such as trackpads whose
    // surface is not the screen.
    return event.touchID != SDL_MOUSE_TOUCHID &&
           SDL_GetTouchDeviceType(event.touchID) == SDL_TOUCH_DEVICE_DIRECT;
}

void touch_finger_down(App& app, const SDL_TouchFingerEvent& event)
{
    TouchState& touch = app.touch;
    const Finger finger = finger_of(app, event);
    // A finger beyond the room in the array, or one already known, is dropped.
    if (touch.count == std::ssize(touch.fingers) || index_of(touch, finger))
        return;
    if (touch.count == 0)
        return begin_touch(app, finger);
    touch.fingers[touch.count++] = finger;
    begin_two_fingers(app);
}

void touch_finger_motion(App& app, const SDL_TouchFingerEvent& event)
{
    TouchState& touch = app.touch;
    const Finger finger = finger_of(app, event);
    const auto index = index_of(touch, finger);
    if (!index)
        return;
    TouchPoint& at = touch.fingers[*index].at;
    // Must be taken before the stored position, to which at refers, is overwritten.
    const TouchPoint moved{finger.at.x - at.x, finger.at.y - at.y};
    at = finger.at;
    if (takes_two_fingers(touch.mode))
        move_two_fingers(app, moved);
    else if (*index == 0)
        move_first_finger(app, moved);
}

void touch_finger_up(App& app, const SDL_TouchFingerEvent& event)
{
    TouchState& touch = app.touch;
    const Finger finger = finger_of(app, event);
    const auto index = index_of(touch, finger);
    if (!index)
        return;
    // The final position is stored first, because the handlers below judge the gesture by it.
    touch.fingers[*index] = finger;
    if (takes_two_fingers(touch.mode))
        end_two_fingers(app, *index);
    else if (*index == 0)
        lift_first_finger(app);

    if (*index == 0)
        touch.fingers[0] = touch.fingers[1];
    if (--touch.count == 0) {
        // Coasting is a separate flag and goes on after the mode is idle.
        touch.mode = TouchMode::Idle;
        pointer_leave(app);
    }
}

bool is_touch_mouse_event(const SDL_Event& event)
{
    // SDL also makes mouse events from touches and marks them with this id; handling those too
    // would count a touch twice.
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION: return event.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: return event.button.which == SDL_TOUCH_MOUSEID;
    case SDL_EVENT_MOUSE_WHEEL: return event.wheel.which == SDL_TOUCH_MOUSEID;
    default: return false;
    }
}

void update_touch(App& app)
{
    // Both outcomes of long_press leave the waiting modes, so it runs once for a touch.
    if (awaits_long_press(app.touch) && now_ticks() - app.touch.down_tick >= kLongPressMs)
        long_press(app);
    if (app.touch.coasting)
        coast(app);
}

bool draw_touch_hold(const App& app)
{
    const int w = scaled(kHoldMarkerWidth, app.ui_scale);
    const int h = scaled(kHoldMarkerHeight, app.ui_scale);
    // The inside needs room within the one pixel border, and a marker larger than the window would
    // give std::clamp bounds in the wrong order.
    if (!awaits_long_press(app.touch) || std::min(w, h) <= 2 || w > app.window_w || h > app.window_h)
        return false;
    const SDL_Point start = pixel_of(app.touch.start);
    const int gap = scaled(kHoldMarkerGap, app.ui_scale);
    const int x = std::clamp(start.x - w / 2, 0, app.window_w - w);
    // Above the finger where it fits, otherwise below. At scale 1 a touch at y 100 puts it at 64,
    // one at y 20 at 48.
    const int y = std::clamp(start.y >= gap + h ? start.y - gap - h : start.y + gap, 0, app.window_h - h);
    const Ticks held = std::min(now_ticks() - app.touch.down_tick, kLongPressMs);
    // At width 48 the bar grows from 1 through 23 at half time to 46, which is just the width
    // inside the border.
    const auto filled = static_cast<int>(held * static_cast<Ticks>(w - 3) / kLongPressMs) + 1;

    const theme::Palette& colors = theme::palette();
    theme::fill(app.sdl_renderer, {x, y, w, h}, colors.shadow_dark);
    theme::fill(app.sdl_renderer, {x + 1, y + 1, w - 2, h - 2}, colors.face_light);
    theme::fill(app.sdl_renderer, {x + 1, y + 1, filled, h - 2}, colors.accent_dark);
    return true;
}

}  // namespace quorvel::app

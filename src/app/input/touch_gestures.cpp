/*
 * Turns two touching fingers into one gesture and follows it until one of them lifts. What the
 * first finger was doing, and whether a gutter lies between the two, decides the mode when the
 * second one lands; moving and lifting then act on that mode. All state is in app.touch, and the
 * finger positions there must be up to date before each call. A gutter drag is passed on as a
 * press, motions and a release of the left button, at a point that keeps its offset from the
 * middle of the fingers.
 */
#include "app/input/touch_gestures.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/gallery/gallery_view.h"
#include "app/input/pointer_drag.h"
#include "app/input/pointer_press.h"
#include "app/input/view_targets.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/text_zoom.h"
#include "app/views/view_places.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr int kMinTextSize = 10;
constexpr int kMaxTextSize = 48;

TouchPoint midpoint(const TouchState& touch)
{
    const auto& [a, b] = touch.fingers;
    return {(a.at.x + b.at.x) / 2, (a.at.y + b.at.y) / 2};
}

float spread(const TouchState& touch)
{
    return distance(touch.fingers[0].at, touch.fingers[1].at);
}

int pixel(float coordinate)
{
    return static_cast<int>(std::floor(coordinate));
}

// A view's zoom is an offset from body_px, so the two are added. With body_px 16 and a zoom of 4
// the size is 20; a sum beyond either limit counts as that limit.
int text_size(App& app)
{
    return std::clamp(view_zoom(app, app.panes[app.touch.view]) + app.body_px, kMinTextSize, kMaxTextSize);
}

void grab_gutter(App& app, Gutter gutter, int x, int y)
{
    TouchState& touch = app.touch;
    close_touch_popup(app);
    app.ui->touch_long_press(false);
    cancel_pointer_drags(app);
    const TouchPoint middle = midpoint(touch);
    touch.mode = TouchMode::GutterDrag;
    // Drops a press that was put off for an edge swipe, so that deliver_held_press does not send
    // it later on top of the gutter's own press.
    touch.edge = Dock::Floating;
    // The offset leads to the centre of the gutter's pixel, so that rounding down finds the same
    // pixel again. With the gutter at x = 100 and the middle at 98.2 it is 2.3, and 98.2 + 2.3 =
    // 100.5 gives pixel 100.
    touch.grab = {static_cast<float>(x) + 0.5f - middle.x, static_cast<float>(y) + 0.5f - middle.y};
    if (gutter == Gutter::DockEdge)
        float_press(app, x, y);
    else if (gutter == Gutter::TileDivider)
        tile_split_press(app, x, y);
    else
        dock_split_press(app, x, y);
}

/// Looks for a gutter along the line between the fingers, from its middle outward.
bool grab_gutter_between(App& app)
{
    TouchPoint a = app.touch.fingers[0].at;
    TouchPoint b = app.touch.fingers[1].at;
    // Sorts the ends from left to right, so that the search does not depend on which finger landed
    // first: of two points equally far from the middle, the one towards the right is tried first.
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
        std::swap(a, b);
    // At least 1, because the steps below divide by it even when both fingers are on one spot.
    const float length = std::max(distance(a, b), 1.0f);
    const TouchPoint middle = midpoint(app.touch);
    const WorkArea area = soft_client_bounds(app);

    // Each round goes one pixel further out on both sides. With fingers 100 pixels apart, reach
    // runs from 0 to 50 and along from 0 to 0.5 either way, which ends at the fingers.
    for (float reach = 0; reach <= length / 2 + 0.5f; ++reach) {
        for (const float along : {reach / length, -reach / length}) {
            const int x = pixel(middle.x + along * (b.x - a.x));
            const int y = pixel(middle.y + along * (b.y - a.y));
            const Gutter gutter = y >= area.top && y < area.bottom ? gutter_at(app, x, y) : Gutter::None;
            if (gutter != Gutter::None && !chrome_covers(app, x, y)) {
                grab_gutter(app, gutter, x, y);
                return true;
            }
        }
    }
    return false;
}

void begin_pinch(App& app)
{
    TouchState& touch = app.touch;
    const TouchPoint middle = midpoint(touch);
    close_touch_popup(app);
    // This is 0 for fingers on one spot, and move_two_fingers then does not call pinch, which
    // divides by it.
    touch.pinch_dist = spread(touch);
    touch.pinch_size = text_size(app);
    touch.mode = touch.image_view ? TouchMode::ImagePinch : TouchMode::Pinch;
    if (touch.image_view || touch.on_window)
        return;
    if (sheet_pinch_begin(app, touch.view, middle.x, middle.y)) {
        touch.mode = TouchMode::SheetPinch;
        return;
    }
    const ViewPoint at(app, touch.view, pixel(middle.x), pixel(middle.y));
    touch.pinch_anchor = view_anchor_at(app, at.pane, at.x, at.y);
}

void pinch(App& app, TouchPoint moved)
{
    TouchState& touch = app.touch;
    const TouchPoint middle = midpoint(touch);
    const float factor = spread(touch) / touch.pinch_dist;
    if (touch.mode == TouchMode::ImagePinch) {
        // When one finger moves 10 pixels the middle moves 5, so the picture is shifted by half
        // the motion before it is scaled about the new middle.
        gallery_pan(app, touch.view, moved.x / 2, moved.y / 2);
        gallery_zoom(app, touch.view, factor, middle.x, middle.y);
        // The picture's zoom builds on the last motion, so the distance starts afresh here. The
        // other two modes keep the first distance and measure their factor from the start of the
        // pinch.
        touch.pinch_dist = spread(touch);
    } else if (touch.mode == TouchMode::SheetPinch) {
        sheet_pinch(app, touch.view, factor, middle.x, middle.y);
    } else {
        // Worked out from the size at the start, so rounding does not add up. From size 16,
        // fingers going from 200 to 300 pixels apart want 24; if the text is at 22 by now, steps
        // is 2.
        const auto wanted = static_cast<int>(std::lround(static_cast<float>(touch.pinch_size) * factor));
        const int steps = std::clamp(wanted, kMinTextSize, kMaxTextSize) - text_size(app);
        if (steps == 0)
            return;
        // Every step returns to the place noted when the pinch began, not to where the step before
        // left the view.
        if (touch.pinch_anchor.valid)
            app.panes[touch.view].anchor = touch.pinch_anchor;
        zoom_in_target(app, ZoomTarget::View, touch.view, steps);
    }
}

}  // namespace

float distance(TouchPoint a, TouchPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Where gutters overlap, a dock split goes before a dock edge, and both before the tile divider,
// which counts only where no window lies over it.
Gutter gutter_at(App& app, int x, int y)
{
    if (dock_split_at(app, x, y) != DockSplit::None)
        return Gutter::DockSplit;
    if (dock_edge_at(app, x, y))
        return Gutter::DockEdge;
    return tile_divider_rect(app).contains(x, y) && !window_hit_at(app, x, y).window ? Gutter::TileDivider
                                                                                     : Gutter::None;
}

bool chrome_covers(App& app, int x, int y)
{
    return app.ui->captures_point(static_cast<float>(x), static_cast<float>(y), float_layer_at(app, x, y));
}

void deliver_held_press(App& app)
{
    // An edge other than Floating marks a press still held back. Clearing it below makes a second
    // call do nothing.
    TouchState& touch = app.touch;
    if (touch.mode == TouchMode::Pointer && touch.edge != Dock::Floating)
        pointer_left_down(app, pixel(touch.start.x), pixel(touch.start.y), false);
    touch.edge = Dock::Floating;
}

void close_touch_popup(App& app)
{
    if (app.touch.popup_shown)
        app.ui->close_popups();
    app.touch.popup_shown = false;
}

void begin_two_fingers(App& app)
{
    TouchState& touch = app.touch;
    if (touch.mode == TouchMode::EdgeSwipe)
        touch.mode = TouchMode::Done;
    // Must come before the held press is delivered: a gutter that is grabbed makes its own press
    // and drops the held one.
    if (touch.mode != TouchMode::Done && grab_gutter_between(app))
        return;
    deliver_held_press(app);
    switch (touch.mode) {
    case TouchMode::Done:
    case TouchMode::SelectWords: break;
    case TouchMode::Chrome: touch.mode = TouchMode::Done; break;
    case TouchMode::Pointer:
        // If no stretch begins, the mode stays Pointer and the first finger goes on as the mouse
        // button.
        if (float_span_begin(app))
            touch.mode = TouchMode::WindowSpan;
        break;
    default: begin_pinch(app);
    }
}

void move_two_fingers(App& app, TouchPoint moved)
{
    const TouchState& touch = app.touch;
    const TouchPoint middle = midpoint(touch);
    if (touch.mode == TouchMode::GutterDrag)
        pointer_motion(app, pixel(middle.x + touch.grab.x), pixel(middle.y + touch.grab.y), false);
    else if (touch.mode == TouchMode::WindowSpan)
        float_span_motion(app);
    else if (touch.pinch_dist > 0)
        pinch(app, moved);
}

void end_two_fingers(App& app, int lifted)
{
    TouchState& touch = app.touch;
    const TouchPoint middle = midpoint(touch);
    if (touch.mode == TouchMode::WindowSpan) {
        // If the second finger lifts, the first keeps the button down and goes back to dragging as
        // Pointer. If the first lifts, the button is released where it was last.
        const bool first_stays = lifted != 0;
        float_span_end(app, first_stays);
        if (first_stays) {
            touch.mode = TouchMode::Pointer;
            return;
        }
        pointer_left_up(app, pixel(touch.fingers[0].at.x), pixel(touch.fingers[0].at.y));
    } else if (touch.mode == TouchMode::GutterDrag) {
        pointer_left_up(app, pixel(middle.x + touch.grab.x), pixel(middle.y + touch.grab.y));
    } else if (touch.mode == TouchMode::SheetPinch) {
        app.panes[touch.view].sheet.pinch = {};
        app.panes[touch.view].sheet.pinch_base = 0;
    }
    touch.mode = TouchMode::Done;
}

}  // namespace quorvel::app

/*
 * Turns presses, motion, releases and two-finger stretches into moving, resizing, docking and
 * closing windows. `float_press` picks the window and may start a hold, which is kept in the
 * window's own fields; `float_motion` finds the held window by them, and `float_release` settles
 * it and ends all holds. While a window moves, `app.tab_drop` and `app.dock_zone` tell where it
 * would land, and they are cleared when a move begins and ends. The `float_span` functions turn a
 * move into a stretch once a second finger is down.
 */
#include "app/windows/window_pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/commands/command_dispatch.h"
#include "app/discovery/sitemap_window.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_client.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"

namespace quorvel::app {
namespace {

constexpr Ticks kDoublePressMs = 400;
constexpr int kUndockDistance = 8;

// What a resized window leaves free of the main window.
constexpr int kSpareWidth = 20;
constexpr int kSpareHeight = 40;

// Null if no window matches. `std::ranges::find_if` also accepts a pointer to a member, which the
// span functions use with `&FloatWindow::spanning`.
template <typename Predicate>
FloatWindow* lowest_window(App& app, Predicate matches)
{
    const std::vector<FloatWindow*> stack = float_stack(app, false);
    const auto found = std::ranges::find_if(stack, matches);
    return found == stack.end() ? nullptr : *found;
}

// True where a document window shows its own page, so that the pointer belongs to the page and not
// to the window.
bool in_own_view(App& app, const FloatWindow& window, int x, int y)
{
    return window.kind == WindowKind::Document &&
           pane_at(app, static_cast<float>(x), static_cast<float>(y)) == window.view;
}

void begin_move(FloatWindow& window, int x, int y)
{
    window.moving = true;
    window.press_x = x;
    window.press_y = y;
    // Keeps the held point under the pointer: a press at 130 on a window at 100 stores 30, and a
    // pointer at 180 then puts the window at 150.
    window.grab_dx = x - window.geom.x;
    window.grab_dy = y - window.geom.y;
}

void begin_resize(FloatWindow& window, unsigned edges, int x, int y)
{
    window.moving = false;
    window.resize_edges = edges;
    window.resize_px = x;
    window.resize_py = y;
    // Each motion is measured from this rectangle and the press point, so limits and rounding do
    // not add up over a drag.
    window.start = window.geom;
}

void forget_drop_place(App& app)
{
    app.tab_drop = false;
    // `Dock::Floating` stands for no dock being aimed at.
    app.dock_zone = Dock::Floating;
}

void press_title_button(App& app, FloatWindow& window, int x, int y)
{
    if (window.kind == WindowKind::Sitemap) {
        click_sitemap(app, x, y);
    } else if (window.kind == WindowKind::Outline) {
        toggle_section_focus_mode(app);
    } else if (window.kind == WindowKind::History) {
        // The mode changes which rows are listed, so the list is marked stale, and the selection
        // and scroll that belonged to the old rows are reset.
        HistoryPanel& panel = app.history_panel;
        panel.this_tab = !panel.this_tab;
        panel.stale = true;
        panel.selected = -1;
        window.scroll = 0;
    } else {
        // Only kinds in the title button table get here, which leaves the vertical tabs.
        execute_command(app, UiCommand::NewTab);
    }
}

void press_title(App& app, FloatWindow& window, int x, int y)
{
    raise_float(app, window);
    const Ticks now = now_ticks();
    const bool second_press = window.last_title_press != 0 && now - window.last_title_press < kDoublePressMs;
    // Cleared before the switch, so a press on a button cannot count as the first half of a double
    // press. Presses at 1000 and 1300 maximize; one at 1500 then starts afresh, because the second
    // used up the pair.
    window.last_title_press = 0;
    switch (title_part_at(app, window, x)) {
    case TitlePart::Close: return close_window(app, window);
    case TitlePart::Maximize: return toggle_maximize(app, window);
    case TitlePart::Shade: return toggle_shade(app, window);
    case TitlePart::Button: return press_title_button(app, window, x, y);
    case TitlePart::Bar: break;
    }
    if (second_press)
        return toggle_maximize(app, window);
    window.last_title_press = now;
    begin_move(window, x, y);
    forget_drop_place(app);
}

void move_window(App& app, FloatWindow& window, int x, int y)
{
    const int top = soft_client_bounds(app).top;
    if (window.dock != Dock::Floating) {
        // A docked window stays put until the pointer has gone 8 pixels, both axes added: 5 across
        // and 3 down are enough.
        if (std::abs(x - window.press_x) + std::abs(y - window.press_y) < kUndockDistance)
            return;
        undock_window(app, window);
        // The window now has its floating size, so the old grab point no longer fits. In a window
        // 400 wide, a pointer at 600 holds it 200 in, and one at 50 holds it 50 in. The second
        // limit keeps the pointer within the upper half of the title bar.
        window.grab_dx = std::min(x, window.geom.w / 2);
        window.grab_dy = std::min(y - top, title_bar_rect(window).h / 2);
    }
    // Only the left and top limits hold during the drag; the other two are applied by the snap
    // when the window is dropped.
    window.geom.x = std::max(0, x - window.grab_dx);
    window.geom.y = std::max(top, y - window.grab_dy);
    app.tab_drop = window.kind == WindowKind::Document && over_tab_strip(app, x, y);
    // The tab strip takes precedence, so a tab drop and a dock are never offered together.
    app.dock_zone = app.tab_drop ? Dock::Floating : compute_dock_zone(app, x, y);
}

/// The size that the pointer asks for, before any limit.
Rect dragged_size(const FloatWindow& window, int x, int y)
{
    const int dx = x - window.resize_px;
    const int dy = y - window.resize_py;
    // Dragging a left or top edge outwards is a negative travel that has to enlarge: a left edge
    // moved by -30 adds 30. The axis without a held edge changes too, so callers must ignore it.
    return {.w = window.start.w + ((window.resize_edges & kEdgeLeft) != 0 ? -dx : dx),
            .h = window.start.h + ((window.resize_edges & kEdgeTop) != 0 ? -dy : dy)};
}

void resize_window(App& app, FloatWindow& window, int x, int y)
{
    const Rect wanted = dragged_size(window, x, y);
    // A docked window shares its side's size, so the whole side is resized and all windows are
    // placed again.
    if (is_side_dock(window.dock)) {
        dock_resize_side(app, window.dock, is_column(window.dock) ? wanted.w : wanted.h);
        app.relayout = true;
        return place_windows(app);
    }
    const WindowTraits& traits = window_traits(window.kind);
    // The minimum is applied last and wins if the upper limit is smaller, a case that `std::clamp`
    // does not allow.
    const auto limited = [](int size, int least, int most) { return std::max(least, std::min(size, most)); };
    const Rect& start = window.start;
    Rect rect = start;
    if ((window.resize_edges & kEdgeLeft) != 0) {
        // The right side stays fixed, and the upper limit keeps x from going below 0. From 100 to
        // 400 with a minimum of 200, dragging the left edge 150 inwards asks for 150, gets 200 and
        // puts x at 200.
        rect.w = limited(wanted.w, traits.min_w, start.right());
        rect.x = start.right() - rect.w;
    } else if ((window.resize_edges & kEdgeRight) != 0) {
        rect.w = limited(wanted.w, traits.min_w, app.window_w - kSpareWidth);
    }
    if ((window.resize_edges & kEdgeTop) != 0) {
        // As for the left edge, with the top of the work area as the limit.
        rect.h = limited(wanted.h, traits.min_h, start.bottom() - soft_client_bounds(app).top);
        rect.y = start.bottom() - rect.h;
    } else if ((window.resize_edges & kEdgeBottom) != 0) {
        rect.h = limited(wanted.h, traits.min_h, app.window_h - kSpareHeight);
    }
    set_window_rect(app, window, rect);
}

void drop_window(App& app, FloatWindow& window, int x, int y)
{
    // The flag dates from the last motion, so the place of release is tested again.
    if (app.tab_drop && over_tab_strip(app, x, y))
        return pop_in_soft(app, soft_index(app, window));
    // A mere click on a title bar that lies near an edge must not dock the window.
    const bool dragged = app.dock_zone != Dock::Floating || x != window.press_x || y != window.press_y;
    if (const Dock zone = compute_dock_zone(app, x, y); dragged && zone != Dock::Floating)
        dock_window(app, window, zone, x, y);
    else
        snap_window(app, window);
}

struct Interval {
    int low = 0;
    int high = 0;
};

/// Moves each end of an interval with the finger that began nearer to it, along one axis.
Interval stretched(const TouchState& touch, float TouchPoint::*axis, Interval start, Interval limits,
                   int least)
{
    const auto travel = [&](std::size_t finger) {
        return static_cast<int>(std::lround(touch.fingers[finger].at.*axis - touch.span_start[finger].*axis));
    };
    const bool first_is_low = touch.span_start[0].*axis <= touch.span_start[1].*axis;
    // Makes room for the least size, without which the clamps below could get a lower limit above
    // the upper one.
    limits.high = std::max(limits.high, limits.low + least);
    const int low = start.low + travel(first_is_low ? 0 : 1);
    const int high = start.high + travel(first_is_low ? 1 : 0);
    // The end held by the first finger is placed first, and the other gives way. From 100 to 400
    // with a least size of 200, moving the low end by 150 and the high end by -50 asks for 250 to
    // 350 and gives 250 to 450.
    if (first_is_low) {
        const int kept = std::clamp(low, limits.low, limits.high - least);
        return {kept, std::clamp(high, kept + least, limits.high)};
    }
    const int kept = std::clamp(high, limits.low + least, limits.high);
    return {std::clamp(low, limits.low, kept - least), kept};
}

}  // namespace

bool float_press(App& app, int x, int y)
{
    auto [window, edges] = window_hit_at(app, x, y);
    if (!window)
        return false;
    focus_float(app, *window);
    if (window->kind == WindowKind::Document) {
        raise_soft(app, soft_index(app, *window));
        // Raising reorders the list, so the old pointer may now name another window. The raised
        // one is at the back.
        window = &app.soft_windows.back();
    }

    // Edges come before the title bar because the top resize zone overlaps it.
    if (edges != 0) {
        begin_resize(*window, edges, x, y);
    } else if (title_bar_rect(*window).contains(x, y)) {
        press_title(app, *window, x, y);
    } else if (in_own_view(app, *window, x, y)) {
        focus_view(app, window->view);
        // The view is focused, but the press is reported as not taken, so that it can still reach
        // the page.
        return false;
    } else {
        press_client(app, *window, x, y);
    }
    return true;
}

bool float_motion(App& app, int x, int y)
{
    // Selecting text sets none of the window fields searched below, so it is handled first.
    if (app.context.selecting)
        return drag_context_selection(app, x, y);
    FloatWindow* const window = lowest_window(app, [](const FloatWindow* held) {
        return held->moving || held->thumb_drag || held->resize_edges != 0;
    });
    if (!window)
        return false;
    if (window->moving)
        move_window(app, *window, x, y);
    else if (window->thumb_drag)
        drag_client_thumb(app, *window, y);
    else
        resize_window(app, *window, x, y);
    return true;
}

void float_release(App& app, int x, int y)
{
    FloatWindow* const window = lowest_window(app, [](const FloatWindow* held) {
        // A drag of the thumb is left out because it does not change the window's place, so
        // nothing needs to snap.
        return held->moving || held->spanning || held->resize_edges != 0;
    });
    if (window && window->dock == Dock::Floating) {
        if (window->moving)
            drop_window(app, *window, x, y);
        else
            snap_window(app, *window);
    }
    // Runs even when no window was found, since a thumb drag or a text selection has to end as
    // well.
    let_go_of_windows(app);
}

void let_go_of_windows(App& app)
{
    app.context.selecting = false;
    for (FloatWindow* window : float_stack(app, true))
        window->let_go();
    forget_drop_place(app);
}

bool middle_click_float(App& app, int x, int y)
{
    FloatWindow* const window = float_at(app, x, y);
    if (!window)
        return false;
    if (title_bar_rect(*window).contains(x, y)) {
        lower_float(app, *window);
        return true;
    }
    const bool lists_pages = window->kind == WindowKind::Sitemap || window->kind == WindowKind::Page ||
                             window->kind == WindowKind::History;
    if (!lists_pages && !context_link_at(app, x, y))
        return false;
    // Set only for the length of this press; left on, it would make a later left press in the
    // Context window ignore folds and text.
    app.open_in_new_tab = true;
    press_client(app, *window, x, y);
    app.open_in_new_tab = false;
    // Only the release of the left button would end a drag of the thumb.
    window->thumb_drag = false;
    return true;
}

bool float_span_begin(App& app)
{
    FloatWindow* const window = lowest_window(
        app, [](const FloatWindow* held) { return held->moving && held->dock == Dock::Floating; });
    if (!window || app.touch.count < 2)
        return false;
    // Ending the move keeps `float_motion` from moving the window while the stretch sets its
    // rectangle.
    window->moving = false;
    window->spanning = true;
    window->start = window->geom;
    app.touch.span_start = {app.touch.fingers[0].at, app.touch.fingers[1].at};
    forget_drop_place(app);
    return true;
}

void float_span_motion(App& app)
{
    FloatWindow* const window = lowest_window(app, &FloatWindow::spanning);
    if (!window || app.touch.count < 2)
        return;
    const WindowTraits& traits = window_traits(window->kind);
    const WorkArea area = soft_client_bounds(app);
    const Rect& start = window->start;
    // Both axes start from the rectangle and finger places saved when the stretch began, and stay
    // within the main window and the work area.
    const Interval across =
        stretched(app.touch, &TouchPoint::x, {start.x, start.right()}, {0, app.window_w}, traits.min_w);
    const Interval down = stretched(app.touch, &TouchPoint::y, {start.y, start.bottom()},
                                    {area.top, area.bottom}, traits.min_h);
    set_window_rect(app, *window, {across.low, down.low, across.high - across.low, down.high - down.low});
}

void float_span_end(App& app, bool keep_moving)
{
    FloatWindow* const window = lowest_window(app, &FloatWindow::spanning);
    if (!window)
        return;
    window->spanning = false;
    const TouchPoint finger = app.touch.fingers[0].at;
    // Takes hold again at the remaining finger's place, so the window goes on moving from where
    // the stretch left it.
    if (keep_moving)
        begin_move(*window, static_cast<int>(finger.x), static_cast<int>(finger.y));
    else
        snap_window(app, *window);
}

bool over_float_chrome(App& app, int x, int y)
{
    const FloatWindow* const window = float_at(app, x, y);
    return window && !in_own_view(app, *window, x, y);
}

bool close_focused_float(App& app)
{
    FloatWindow* const window =
        lowest_window(app, [&app](const FloatWindow* open) { return float_active(app, *open); });
    if (window)
        close_window(app, *window);
    return window != nullptr;
}

}  // namespace quorvel::app

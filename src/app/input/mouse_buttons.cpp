/*
 * Routes mouse buttons and the wheel to what lies under the pointer: floating windows and the
 * chrome come before the gallery, and that before the page's own links and text. Presses count
 * only between the top bar and the status line, while a left release is passed on wherever it
 * happens, so that a press begun in a view can end over a bar. The wheel ends in one of three
 * actions on the view: zoom, page turn or scroll.
 */
#include "app/input/mouse_buttons.h"

#include <string>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>

#include "app/gallery/gallery_view.h"
#include "app/input/context_click.h"
#include "app/input/focused_edit.h"
#include "app/input/key_press.h"
#include "app/input/navigation_keys.h"
#include "app/input/pointer_drag.h"
#include "app/input/pointer_press.h"
#include "app/input/system_input.h"
#include "app/navigation/open_in_tab.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/text_zoom.h"
#include "app/views/view_places.h"
#include "app/windows/window_pointer.h"
#include "layout/hit_tests.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/clipboard_offer.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr float kPixelsPerNotch = 48;
constexpr Ticks kLeastTimeBetweenTurns = 140;

Pane& pane_of(App& app, int view)
{
    return app.panes[static_cast<std::size_t>(view)];
}

bool above_status_line(const App& app, int y)
{
    return y < app.window_h - status_bar_h;
}

void paste_at(App& app, int view, SDL_Point point)
{
    // Both tests come before the caret moves, so a refused or empty paste leaves it where it was.
    if (pane_refuses_edits(app, pane_of(app, view)))
        return;
    const std::string text = chrome::read_clipboard_text();
    if (text.empty())
        return;
    focus_caret_at(app, view, point.x, point.y);
    paste_into_document(app, text);
}

void middle_press_in_view(App& app, int view, SDL_Point point)
{
    Pane& pane = pane_of(app, view);
    const float x = local_x(app, point.x, view);
    const double y = content_y(app, point.y, view);
    // The overlay hides the page below it: a middle press there that hits no link does nothing,
    // rather than open a link or paste underneath.
    if (in_footnote_overlay(app, view, x, y)) {
        const auto link = footnote_overlay_link(app, view, x, y);
        if (link && !link->href.empty())
            open_link_in_tab(app, view, link->href);
    } else if (const auto href = hit_test_link(doc_of(app, pane), pane.layout, x, y, pane.scroll_y)) {
        open_link_in_tab(app, view, *href);
    } else {
        paste_at(app, view, point);
    }
}

void middle_press(App& app, SDL_Point point)
{
    if (over_float_chrome(app, point.x, point.y)) {
        middle_click_float(app, point.x, point.y);
        return;
    }
    const int view = pane_at(app, point.x, point.y);
    if (!gallery_pointer_down(app, view, point.x, point.y, SDL_BUTTON_MIDDLE))
        middle_press_in_view(app, view, point);
}

void zoom_around(App& app, int view, SDL_Point point, int steps)
{
    Pane& pane = pane_of(app, view);
    // Taken before the zoom, since afterwards the same point would fall on other text. Where no
    // valid anchor is found, the pane keeps the one it had.
    const ViewAnchor anchor =
        view_anchor_at(app, pane, local_x(app, point.x, view), content_y(app, point.y, view));
    if (anchor.valid)
        pane.anchor = anchor;
    zoom_in_target(app, ZoomTarget::View, view, steps);
}

/// A touch pad sends many small steps, which must not turn a page each.
void turn_page_by_wheel(App& app, Pane& pane, int direction)
{
    const auto now = static_cast<Ticks>(SDL_GetTicks());
    // Steps that come too soon do not reset the time. After a turn at 0 ms, a step at 100 is
    // dropped and one at 150 turns the page, so a steady stream keeps turning pages at a limited
    // rate.
    if (now - app.wheel_turn_tick <= kLeastTimeBetweenTurns)
        return;
    app.wheel_turn_tick = now;
    page_turn(app, pane, direction);
}

}  // namespace

bool between_bars(const App& app, int y)
{
    // The top edge is included and the bottom one is not: with a top of 40, a window height of 600
    // and a status bar of 24, y may run from 40 to 575.
    return static_cast<float>(y) >= app.chrome_top_h && above_status_line(app, y);
}

void on_button_down(App& app, const SDL_MouseButtonEvent& event)
{
    const SDL_Point point = point_of(event);
    if (!between_bars(app, point.y))
        return;
    // The left and right handlers are told that the chrome wants the mouse and decide for
    // themselves; a middle press is dropped in that case.
    const bool chrome_mouse = app.ui->want_capture_mouse();
    if (event.button == SDL_BUTTON_LEFT)
        pointer_left_down(app, point.x, point.y, chrome_mouse);
    else if (event.button == SDL_BUTTON_RIGHT)
        pointer_right_down(app, point.x, point.y, chrome_mouse);
    else if (event.button == SDL_BUTTON_MIDDLE && !chrome_mouse)
        middle_press(app, point);
}

void on_button_up(App& app, const SDL_MouseButtonEvent& event)
{
    const auto [x, y] = point_of(event);
    if (event.button == SDL_BUTTON_LEFT)
        pointer_left_up(app, x, y);
}

void on_wheel(App& app, const SDL_MouseWheelEvent& event)
{
    const int x = static_cast<int>(event.mouse_x);
    const int y = static_cast<int>(event.mouse_y);
    // The cast drops fractions: 0.4 gives 0 steps here, yet event.y still scrolls the view by 19.2
    // pixels at the end.
    const int steps = static_cast<int>(event.y);
    if (float_wheel(app, x, y, steps) || app.ui->want_capture_mouse() || !above_status_line(app, y))
        return;
    const int view = pane_at(app, x, y);
    const Modifiers held = modifiers_of(SDL_GetModState());
    // The zero test comes last, so that sheet_wheel can still use a purely sideways movement; past
    // this point a zero would be taken for a step of -1.
    if (gallery_wheel(app, view, x, y, steps) ||
        sheet_wheel(app, view, event.x, event.y, held.ctrl, held.shift, x, y) || event.y == 0)
        return;

    Pane& pane = pane_of(app, view);
    // With event.y at 1, away is +1: the zoom gets +1, a page turn gets -1, and a scroll lowers
    // scroll_y by 48.
    const int away = event.y > 0 ? +1 : -1;
    if (held.ctrl)
        zoom_around(app, view, {x, y}, away);
    else if (pane.paged_live)
        turn_page_by_wheel(app, pane, -away);
    else
        scroll_view_to(app, pane, pane.scroll_y - event.y * kPixelsPerNotch);
}

}  // namespace quorvel::app

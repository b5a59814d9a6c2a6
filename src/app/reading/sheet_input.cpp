#include "app/reading/sheet_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include <SDL3/SDL_keycode.h>

#include "app/input/cursor_and_blink.h"
#include "app/reading/sheet_view.h"
#include "app/reading/sheet_view_steps.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/pane.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

constexpr double kLineStep = 48;
constexpr double kScreenShare = 0.9;
/// A press that moves further than this pans instead of clicking.
constexpr int kDragSlop = 4;
constexpr double kSwipe = 48;

/// The number after "page:" or "zoom:": digits after an optional minus, up to the first other character.
std::optional<long long> leading_number(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const std::string_view digits = text.substr(negative ? 1 : 0);
    const std::size_t end = std::min(digits.find_first_not_of("0123456789"), digits.size());
    if (end == 0)
        return std::nullopt;
    long long value = 0;
    const auto [rest, error] = std::from_chars(digits.data(), digits.data() + end, value);
    if (error != std::errc{} || value > INT32_MAX)
        return -1;  // too large: treated as out of range
    return negative ? -value : value;
}

Pane* laid_out_sheet(App& app, int view)
{
    if (view < 0 || !view_live(app, view))
        return nullptr;
    Pane& pane = app.panes[view];
    return pane.sheet.laid_out ? &pane : nullptr;
}

int page_count(const Pane& pane)
{
    return static_cast<int>(pane.sheet.pages.size());
}

void leave_grid(App& app, Pane& pane)
{
    SheetViewState& sheet = pane.sheet;
    sheet.grid_pick = std::max(0, sheet_current(app, pane));
    const SheetMode target = sheet.saved_mode == SheetMode::Grid ? SheetMode::Single : sheet.saved_mode;
    if (target != sheet.settings.mode)
        set_sheet_mode(app, pane, target);
}

void go_to_page(App& app, Pane& pane, int page)
{
    if (pane.sheet.pages.empty())
        return;
    if (pane.sheet.settings.mode == SheetMode::Grid) {
        pane.sheet.grid_pick = page;
        turn_sheets(app, pane, 0);
    } else {
        show_sheet_page(app, pane, page);
    }
}

void relayout_at_current(App& app, Pane& pane)
{
    pane.sheet.pending_page = sheet_current(app, pane);
    app.relayout = true;
}

void zoom_about_centre(App& app, Pane& pane, int steps)
{
    if (!pane.sheet.laid_out)
        return;
    zoom_sheets(app, pane, steps, static_cast<double>(pane.view_x) + sheet_usable_width(pane) / 2,
                static_cast<double>(pane.view_y + pane.view_h / 2));
}

void zoom_to_percent(App& app, Pane& pane, std::string_view number)
{
    const std::optional<long long> percent = leading_number(number);
    if (!percent || *percent < 1)
        return;
    if (pane.sheet.settings.mode == SheetMode::Grid)
        leave_grid(app, pane);
    else if (pane.sheet.laid_out)
        hold_sheet_point(pane, sheet_usable_width(pane) / 2, static_cast<double>(pane.view_h) / 2);
    pane.sheet.settings.fit = SheetFit::Zoom;
    pane.sheet.settings.zoom = std::clamp(static_cast<double>(*percent) / 100, kMinSheetZoom, kMaxSheetZoom);
    app.relayout = true;
}

void fit_to(App& app, Pane& pane, SheetFit fit)
{
    if (pane.sheet.settings.mode == SheetMode::Grid) {
        leave_grid(app, pane);
        if (pane.sheet.settings.mode == SheetMode::Grid)
            return;
    }
    pane.sheet.settings.fit = fit;
    if (pane.sheet.pending_page == kNoSheet)
        pane.sheet.pending_page = sheet_current(app, pane);
    app.relayout = true;
}

/// What a click at a window point means: a thumbnail of the grid, or a side of a page to turn to.
std::pair<int, int> sheet_click_at(const Pane& pane, int x, int y)
{
    const SheetViewState& sheet = pane.sheet;
    const double width = sheet_usable_width(pane);
    const double vx = static_cast<double>(x - pane.view_x);
    const double vy = static_cast<double>(y - pane.view_y);
    if (!sheet.laid_out || vx < 0 || vx >= width || vy < 0 || vy >= static_cast<double>(pane.view_h))
        return {kNoSheet, 0};
    switch (sheet.settings.mode) {
    case SheetMode::Single:
    case SheetMode::Spread: {
        const double share = vx / width;
        const int side = share < 0.25 ? -1 : share > 0.75 ? 1 : 0;
        return {kNoSheet, sheet.settings.rtl ? -side : side};
    }
    case SheetMode::Grid: return {sheet_page_at(sheet.layout, vx + sheet.scroll_x, vy + pane.scroll_y), 0};
    case SheetMode::Scroll: break;
    }
    return {kNoSheet, 0};
}

bool sideways_key(App& app, Pane& pane, int direction)
{
    SheetViewState& sheet = pane.sheet;
    switch (sheet.settings.mode) {
    case SheetMode::Scroll:
        if (sheet.layout.width > sheet_usable_width(pane) + 0.5) {
            sheet.scroll_x += static_cast<double>(direction) * kLineStep;
            clamp_sheet_scroll(app, pane);
        } else {
            turn_sheets(app, pane, direction);
        }
        return true;
    case SheetMode::Single:
    case SheetMode::Spread: turn_sheets(app, pane, sheet.settings.rtl ? -direction : direction); return true;
    case SheetMode::Grid: turn_sheets(app, pane, direction); return true;
    }
    return false;
}

bool mode_key(App& app, Pane& pane, std::uint32_t key, bool shift)
{
    const SheetMode mode = pane.sheet.settings.mode;
    const bool one_screen = mode == SheetMode::Single || mode == SheetMode::Spread;
    const auto height = static_cast<double>(pane.view_h);
    switch (key) {
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
        if (!one_screen)
            return false;
        turn_sheets(app, pane, key == SDLK_PAGEUP ? -1 : 1);
        return true;
    case SDLK_SPACE:
        if (!one_screen)
            return false;
        scroll_or_turn(app, pane, (shift ? -1 : 1) * kScreenShare * height, false);
        return true;
    case SDLK_DOWN:
    case SDLK_UP: {
        const int direction = key == SDLK_UP ? -1 : 1;
        if (mode == SheetMode::Grid)
            turn_sheets(app, pane, direction * pane.sheet.layout.columns);
        else
            scroll_or_turn(app, pane, static_cast<double>(direction) * kLineStep, false);
        return true;
    }
    case SDLK_RIGHT: return sideways_key(app, pane, 1);
    case SDLK_LEFT: return sideways_key(app, pane, -1);
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_KP_ENTER:
        if (mode != SheetMode::Grid)
            return false;
        leave_grid(app, pane);
        return true;
    default: return false;
    }
}

}  // namespace

void sheet_command(App& app, Pane& pane, std::string_view word)
{
    SheetViewState& sheet = pane.sheet;
    const int last = page_count(pane) - 1;
    if (word == "next" || word == "prev") {
        turn_sheets(app, pane, word == "next" ? 1 : -1);
    } else if (word == "first" || word == "last") {
        go_to_page(app, pane, word == "first" ? 0 : last);
    } else if (word.starts_with("page:")) {
        const std::optional<long long> number = leading_number(word.substr(5));
        const long long page = number && *number >= 1 ? *number : 1;
        go_to_page(app, pane, static_cast<int>(std::min<long long>(page, page_count(pane))) - 1);
    } else if (word == "grid") {
        if (sheet.settings.mode == SheetMode::Grid)
            leave_grid(app, pane);
        else
            set_sheet_mode(app, pane, SheetMode::Grid);
    } else if (word.starts_with("mode:")) {
        if (const std::optional<SheetMode> mode = parse_sheet_mode(word.substr(5));
            mode && *mode != sheet.settings.mode)
            set_sheet_mode(app, pane, *mode);
    } else if (word == "fit:page" || word == "fit:width") {
        fit_to(app, pane, word == "fit:page" ? SheetFit::Page : SheetFit::Width);
    } else if (word == "zoom:in" || word == "zoom:out" || word == "zoom:reset") {
        zoom_about_centre(app, pane, word == "zoom:in" ? 1 : word == "zoom:out" ? -1 : 0);
    } else if (word.starts_with("zoom:")) {
        zoom_to_percent(app, pane, word.substr(5));
    } else if (word == "cover" || word == "rtl") {
        bool& flag = word == "cover" ? sheet.settings.cover : sheet.settings.rtl;
        flag = !flag;
        relayout_at_current(app, pane);
    }
}

bool sheet_key(App& app, std::uint32_t keycode, bool ctrl, bool alt, bool shift)
{
    Pane* pane = laid_out_sheet(app, app.focus);
    if (!pane || alt)
        return false;
    bool handled = true;
    if (keycode == SDLK_HOME || keycode == SDLK_END)
        sheet_command(app, *pane, keycode == SDLK_HOME ? "first" : "last");
    else if (ctrl)
        handled = false;
    else if (keycode == SDLK_G && !shift)
        sheet_command(app, *pane, "grid");
    else
        handled = mode_key(app, *pane, keycode, shift);
    // The character of a key that turned the pages must not also be typed into the document.
    app.swallow_text |= handled;
    return handled;
}

bool sheet_wheel(App& app, int view, double dx, double dy, bool ctrl, bool shift, int x, int y)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane)
        return false;
    if (ctrl) {
        if (dy != 0)
            zoom_sheets(app, *pane, dy > 0 ? 1 : -1, static_cast<double>(x), static_cast<double>(y));
        return true;
    }
    if (shift && dx == 0) {
        pane->sheet.scroll_x += dy * kLineStep;
        clamp_sheet_scroll(app, *pane);
        return true;
    }
    if (dx != 0) {
        pane->sheet.scroll_x += dx * kLineStep;
        clamp_sheet_scroll(app, *pane);
    }
    if (dy != 0)
        scroll_or_turn(app, *pane, -dy * kLineStep, true);
    return true;
}

bool sheet_pointer_down(App& app, int view, int x, int y)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane)
        return false;
    const Rect area{pane->view_x, pane->view_y, static_cast<int>(sheet_usable_width(*pane)), pane->view_h};
    if (!area.contains(x, y))
        return false;
    focus_view(app, view);
    app.key_focus = KeyFocus::Document;
    SheetViewState& sheet = pane->sheet;
    sheet.pressed = true;
    sheet.dragging = false;
    sheet.press_x = sheet.last_x = x;
    sheet.press_y = sheet.last_y = y;
    return true;
}

bool sheet_pointer_motion(App& app, int x, int y)
{
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        SheetViewState& sheet = pane.sheet;
        if (!sheet.pressed)
            continue;
        if (!sheet.laid_out) {
            sheet.pressed = false;
            continue;
        }
        if (std::abs(x - sheet.press_x) > kDragSlop || std::abs(y - sheet.press_y) > kDragSlop)
            sheet.dragging = true;
        if (sheet.dragging) {
            pane.scroll_y -= static_cast<double>(y - sheet.last_y);
            sheet.scroll_x -= static_cast<double>(x - sheet.last_x);
            clamp_sheet_scroll(app, pane);
        }
        sheet.last_x = x;
        sheet.last_y = y;
        return true;
    }
    return false;
}

bool sheet_pointer_up(App& app, int x, int y)
{
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        SheetViewState& sheet = pane.sheet;
        if (!std::exchange(sheet.pressed, false))
            continue;
        if (sheet.dragging || !sheet.laid_out)
            return true;
        const auto [page, side] = sheet_click_at(pane, x, y);
        if (page != kNoSheet) {
            sheet.grid_pick = page;
            leave_grid(app, pane);
        } else if (side != 0) {
            turn_sheets(app, pane, side);
        }
        return true;
    }
    return false;
}

SDL_Cursor* sheet_cursor_at(App& app, int x, int y)
{
    for (int view : live_views(app))
        if (app.panes[view].sheet.pressed && app.panes[view].sheet.dragging)
            return system_cursor(app, SystemCursor::Move);
    const int view = pane_at(app, static_cast<double>(x), static_cast<double>(y));
    if (view == kNoView)
        return nullptr;
    const auto [page, side] = sheet_click_at(app.panes[view], x, y);
    return page != kNoSheet || side != 0 ? system_cursor(app, SystemCursor::Pointer) : nullptr;
}

bool sheet_touch_pan(App& app, int view, double dx, double dy)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane)
        return false;
    SheetViewState& sheet = pane->sheet;
    const double old_x = sheet.scroll_x;
    sheet.scroll_x -= dx;
    clamp_sheet_scroll(app, *pane);
    sheet.swipe_dx += dx + (sheet.scroll_x - old_x);
    if (sheet.settings.mode == SheetMode::Scroll || sheet.settings.mode == SheetMode::Grid)
        return false;
    const double old_y = pane->scroll_y;
    if (const int index = sheet_slot_at(sheet.layout, pane->scroll_y + 0.5); index != kNoSheet) {
        const SheetSlot& slot = sheet.layout.slots[static_cast<std::size_t>(index)];
        const double bottom = std::max(slot.y, slot.y + slot.h - static_cast<double>(pane->view_h));
        pane->scroll_y = std::clamp(pane->scroll_y - dy, slot.y, bottom);
    }
    sheet.swipe_dy += dy + (pane->scroll_y - old_y);
    return true;
}

void sheet_touch_end(App& app, int view)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane)
        return;
    SheetViewState& sheet = pane->sheet;
    const double dx = std::exchange(sheet.swipe_dx, 0.0);
    const double dy = std::exchange(sheet.swipe_dy, 0.0);
    if (sheet.settings.mode != SheetMode::Single && sheet.settings.mode != SheetMode::Spread)
        return;
    const double threshold = kSwipe * app.ui_scale;
    if (std::abs(dx) >= std::abs(dy) && std::abs(dx) >= threshold) {
        const int forward = dx < 0 ? 1 : -1;
        turn_sheets(app, *pane, sheet.settings.rtl ? -forward : forward);
    } else if (std::abs(dy) > std::abs(dx) && std::abs(dy) >= threshold) {
        scroll_or_turn(app, *pane, dy < 0 ? 1.0 : -1.0, false);
    }
}

bool sheet_pinch_begin(App& app, int view, double x, double y)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane)
        return false;
    SheetViewState& sheet = pane->sheet;
    sheet.swipe_dx = sheet.swipe_dy = 0;
    hold_sheet_point(*pane, x - static_cast<double>(pane->view_x), y - static_cast<double>(pane->view_y));
    sheet.pinch = std::exchange(sheet.hold, {});
    sheet.pinch_base = sheet.settings.zoom;
    if (sheet.settings.mode == SheetMode::Grid) {
        sheet.pinch_base = sheet.settings.thumb;
    } else if (sheet.pinch.page >= 0 &&
               static_cast<std::size_t>(sheet.pinch.page) < sheet.layout.images.size()) {
        const PositionedImage& box = sheet.layout.images[static_cast<std::size_t>(sheet.pinch.page)];
        if (box.page_width > 0)
            sheet.pinch_base = box.w / static_cast<double>(box.page_width);
    }
    return true;
}

void sheet_pinch(App& app, int view, double scale, double x, double y)
{
    Pane* pane = laid_out_sheet(app, view);
    if (!pane || pane->sheet.pinch.page < 0 || scale <= 0)
        return;
    SheetViewState& sheet = pane->sheet;
    const double value = scale * sheet.pinch_base;
    if (sheet.settings.mode == SheetMode::Grid) {
        sheet.settings.thumb = std::clamp(value, kMinSheetThumb, kMaxSheetThumb);
    } else {
        sheet.settings.fit = SheetFit::Zoom;
        sheet.settings.zoom = std::clamp(value, kMinSheetZoom, kMaxSheetZoom);
    }
    sheet.hold = sheet.pinch;
    sheet.hold_vx = x - static_cast<double>(pane->view_x);
    sheet.hold_vy = y - static_cast<double>(pane->view_y);
    app.relayout = true;
}

}  // namespace quorvel::app

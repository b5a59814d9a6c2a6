/*
 * Takes a left press and offers it to one layer after another, from the floating interface down to
 * the text, until one of them uses it. The helpers that return a bool answer true when the press
 * is used up, so the order of the calls decides what wins where things overlap. A press that
 * begins a drag, as on a divider or a scrollbar thumb, leaves a flag and a grab offset in the app
 * state until the release. Touch input sends its taps through the same entry point.
 */
#include "app/input/pointer_press.h"

#include <algorithm>

#include <SDL3/SDL.h>

#include "app/drawing/pane_scrollbar.h"
#include "app/gallery/gallery_view.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/quote_marks.h"
#include "app/input/document_press.h"
#include "app/input/key_press.h"
#include "app/input/navigation_keys.h"
#include "app/input/pointer_drag.h"
#include "app/input/view_targets.h"
#include "app/prompts/prompt.h"
#include "app/reading/page_bar.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr float kPageStep = 0.85f;

/// The chrome handles such a press itself; only the keys have to follow it.
bool press_chrome(App& app, int x, int y)
{
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto layer = float_layer_at(app, x, y);
    // A press that the interface does not capture goes on to the windows and views, but if
    // something covers the point, the input capture is given up first.
    if (!app.ui->captures_point(fx, fy, layer)) {
        if (app.ui->pointer_obscured(fx, fy, layer))
            app.ui->release_input_capture();
        return false;
    }
    const auto panel = app.ui->panel_at(fx, fy);
    // The window has to be focused here, because true ends the press in pointer_left_down and
    // float_press does not get to see it.
    if (layer && panel == layer)
        focus_float(app, *float_at(app, x, y));
    if (panel == UiPanelLayer::FindBar || panel == UiPanelLayer::EditBar) {
        app.key_focus = KeyFocus::Document;
        app.prompt.typing = false;
    }
    return true;
}

bool press_gutter(App& app, int x, int y)
{
    switch (gutter_part_at(app, x, y)) {
    case GutterPart::None: return false;
    case GutterPart::ModeButton:
        app.ui->open_context_menu(PointMenu::Tile, static_cast<float>(x), static_cast<float>(y));
        break;
    // The drag goes on only if the scroll call returned true; the press counts as used either way.
    case GutterPart::DiffTrack: app.overview_drag = scroll_diff_overview(app, x, y); break;
    case GutterPart::Divider: tile_split_press(app, x, y); break;
    }
    return true;
}

bool press_page_chrome(App& app, int x, int y)
{
    const int view = page_view_at(app, x, y);
    // The view is tested first, so page_pointer_down is not called without one, and the focus
    // moves only once the press is taken.
    if (view == kNoView || !page_pointer_down(app, view, x, y))
        return false;
    focus_view(app, view);
    return true;
}

bool press_margin_icon(App& app, const ViewPoint& at, int x, int y)
{
    if (const AnnotationMark* const mark = annotation_icon_at(app, at.pane, at.x, at.y)) {
        open_annotation(app, at.view, *mark);
        return true;
    }
    app.quote_press = {};
    if (const int link = quote_icon_at(app, at.pane, at.x, at.y); link >= 0) {
        focus_view(app, at.view);
        show_quote_in_context(app, at.view, static_cast<std::size_t>(link));
        return true;
    }
    // This records the passage without using up the press, so the caret can still be placed under
    // it.
    if (const int link = quote_span_at(app, at.pane, at.x, at.y); link >= 0)
        app.quote_press = {link, at.view, at.pane.buffer, x, y};
    if (const BookmarkMark* const mark = bookmark_icon_at(app, at.pane, at.x, at.y)) {
        // Copied, so that the address does not depend on the mark outliving the change of focus.
        const std::string address = mark->address;
        focus_view(app, at.view);
        select_bookmark(app, at.view, address);
        return true;
    }
    return false;
}

bool press_scrollbar(App& app, int view, int x, int y)
{
    Pane& pane = app.panes[view];
    if (!pane_scrollbar_track(pane).contains(x, y))
        return false;
    focus_view(app, view);
    const SDL_Rect thumb = pane_scrollbar_thumb(app, pane).rect;
    if (y >= thumb.y && y <= thumb.y + thumb.h) {
        app.pane_thumb_drag = true;
        app.pane_thumb_slot = view;
        // With the thumb at 200 and the press at 230 the grab is 30, which keeps the thumb from
        // jumping to the pointer.
        app.pane_thumb_grab = static_cast<float>(y - thumb.y);
    } else if (modifiers_of(SDL_GetModState()).shift) {
        move_pane_thumb(app, pane, static_cast<float>(y) - static_cast<float>(thumb.h) / 2);
    } else {
        // A view 600 pixels high moves by 510, so 90 pixels of the old page stay in sight.
        const float page = kPageStep * static_cast<float>(pane.view_h);
        scroll_view_to(app, pane, pane.scroll_y + (y < thumb.y ? -page : page));
    }
    return true;
}

void press_view(App& app, int view, int x, int y)
{
    clear_pane_point(app, app.panes[view]);
    app.key_focus = KeyFocus::Document;
    leave_prompt(app);
    // Whatever part of a preview is pressed, the person has taken it up and it stays.
    if (view == kSplitView && app.preview_active) {
        commit_split_preview(app);
        // The kept preview is shown as a page anew, and the press must land on that page's layout.
        layout_panes(app);
    }
    // The first taker ends the press. The view point is built here, after a kept preview may have
    // changed the layout.
    if (gallery_pointer_down(app, view, x, y, SDL_BUTTON_LEFT) || sheet_pointer_down(app, view, x, y) ||
        press_margin_icon(app, {app, view, x, y}, x, y) || press_scrollbar(app, view, x, y))
        return;

    focus_view(app, view);
    press_document(app, {app, app.focus, x, y});
}

}  // namespace

void pointer_left_down(App& app, int x, int y, bool chrome_wants_mouse)
{
    if (press_chrome(app, x, y) || dock_split_press(app, x, y) || float_press(app, x, y))
        return;
    if (chrome_wants_mouse) {
        app.key_focus = KeyFocus::Document;
        return;
    }
    // A document window may lie over the gutter between the tiles.
    const int view = pane_at(app, static_cast<float>(x), static_cast<float>(y));
    if ((is_tile_slot(view) && press_gutter(app, x, y)) || press_page_chrome(app, x, y))
        return;
    press_view(app, view, x, y);
}

void open_annotation(App& app, int view, const AnnotationMark& mark)
{
    app.selected_annotation = mark.annotation;
    focus_view(app, view);
    app.tool(WindowKind::Annotations).open = true;
    // The stored annotation is passed rather than the mark, which the calls before this one might
    // have replaced.
    select_annotation(app, view, app.selected_annotation);
}

void tile_split_press(App& app, int x, int y)
{
    const Rect divider = tile_divider_rect(app);
    // Measured along the axis on which the divider moves: a divider at x 400 pressed at 403 gives
    // 3.
    app.divider_grab = app.tile_axis == TileAxis::Rows ? y - divider.y : x - divider.x;
    app.divider_drag = true;
}

}  // namespace quorvel::app

/*
 * Measures how far each kind of window content reaches past its client area, and turns wheel
 * notches, page steps and scrollbar drags into a new scroll offset. The kinds differ mainly in
 * scroll_excess; float_max_scroll cuts its answer off at zero, and the clamp, the thumb and the
 * drag all rest on that range. Pointer handlers find their window through float_at and pass over
 * document windows, whose views scroll themselves. A drag starts in press_client_scrollbar, which
 * stores the grab that drag_client_thumb later needs.
 */
#include <algorithm>

#include <SDL3/SDL.h>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_panel.h"
#include "app/downloads/downloads_window.h"
#include "app/drawing/overlay_canvas.h"
#include "app/history/history_panel_view.h"
#include "app/input/key_press.h"
#include "app/library/revision_panel.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/scrolling.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/vertical_tabs.h"
#include "app/windows/window_client.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kScrollbarWidth = 12;
constexpr int kFlushOverhang = 4;
constexpr float kHelpWheelStep = 48;
constexpr float kWheelStep = 40;
// A page leaves 15 percent of the old content in sight: a client area 400 high scrolls by 340.
constexpr float kPageStep = 0.85f;

// How far each kind of content can be scrolled past its end.
constexpr float kDocumentMargin = 40;
constexpr float kHoverHelpMargin = 24;
constexpr float kListMargin = 8;

float list_height(const App& app, std::size_t rows)
{
    return static_cast<float>(rows) * outline_row_step(app) + kListMargin;
}

// Goes below zero when the content is shorter than the client area: a Help layout of 500 in an
// area of 600 gives 500 + 40 - 600 = -60. float_max_scroll turns that into 0, so take the range
// from there.
float scroll_excess(App& app, const FloatWindow& window)
{
    const int client_h = float_client_rect(app, window).h;
    const auto shown = static_cast<float>(client_h);
    switch (window.kind) {
    case WindowKind::Help: return app.help_layout.height + kDocumentMargin - shown;
    case WindowKind::HoverHelp: return app.hover_help.layout.height + kHoverHelpMargin - shown;
    case WindowKind::Context:
        return context_shows_document(app) ? app.context.layout.height + kDocumentMargin - shown : 0;
    case WindowKind::Outline: return list_height(app, app.outline.size()) - shown;
    case WindowKind::Backlinks: return list_height(app, app.backlinks.size()) - shown;
    case WindowKind::VerticalTabs:
        return static_cast<float>(vertical_tab_height(app) * std::ssize(app.tabs)) - shown;
    case WindowKind::Sitemap: return sitemap_max_scroll(app);
    case WindowKind::Page: return page_max_scroll(app);
    case WindowKind::History: return history_panel_max_scroll(app, window);
    case WindowKind::Downloads: return downloads_max_scroll(app, client_h);
    case WindowKind::Revisions: return revision_panel_max_scroll(app, client_h);
    // The view must be known to be live before its number is used as an index into the panes.
    case WindowKind::Document:
        return view_live(app, window.view) ? pane_max_scroll(app, app.panes[window.view]) : 0;
    default: return 0;
    }
}

theme::ScrollThumb client_thumb(App& app, const FloatWindow& window)
{
    const Rect track = client_scrollbar_rect(app, window);
    return theme::vscroll_thumb(sdl_rect(track),
                                {window.scroll, float_max_scroll(app, window), static_cast<float>(track.h)});
}

// Maps a wanted top edge of the thumb to a scroll offset. With a travel of 200, a highest place of
// 101 and a top of 151, the share is 0.25, and a range of 800 gives an offset of 200. Without
// travel the share is 0, which avoids a division by zero.
void move_thumb(App& app, FloatWindow& window, float top)
{
    const float travel = client_thumb(app, window).range;
    const auto highest = static_cast<float>(client_scrollbar_rect(app, window).y + 1);
    const float share = travel > 0 ? std::clamp((top - highest) / travel, 0.0f, 1.0f) : 0;
    window.scroll = share * float_max_scroll(app, window);
}

// Null for a document window as well as for no window, so that the callers decline the event and
// it can go on to the view.
FloatWindow* tool_window_at(App& app, int x, int y)
{
    FloatWindow* const window = float_at(app, x, y);
    return window && window->kind != WindowKind::Document ? window : nullptr;
}

// The Context window is judged by its content, since it changes hands: a document is scrolled
// here, anything else by the chrome. For the other kinds the panel layer decides.
bool drawn_by_chrome(App& app, const FloatWindow& window)
{
    if (window.kind == WindowKind::Context)
        return !context_shows_document(app);
    return float_ui_layer(app, window) != UiPanelLayer::Main;
}

}  // namespace

float float_max_scroll(App& app, const FloatWindow& window)
{
    return std::max(scroll_excess(app, window), 0.0f);
}

// std::clamp needs a lower end that is not above the upper one, which holds because
// float_max_scroll never answers less than zero.
float clamp_window_scroll(App& app, FloatWindow& window)
{
    const float max_scroll = float_max_scroll(app, window);
    window.scroll = std::clamp(window.scroll, 0.0f, max_scroll);
    return max_scroll;
}

// With an offset of 100 and 200 shown, a row at 290 of height 30 ends at 320, past 300, and moves
// the offset to 120; a row at 50 moves it to 50. A row already in sight changes nothing unless the
// offset was out of range.
void scroll_row_into_view(App& app, FloatWindow& window, float top, float height)
{
    const auto shown = static_cast<float>(float_client_rect(app, window).h);
    if (window.scroll > top)
        window.scroll = top;
    if (top + height > window.scroll + shown)
        window.scroll = top + height - shown;
    clamp_window_scroll(app, window);
}

bool float_flush_right(const App& app, const FloatWindow& window)
{
    return window.dock != Dock::Floating && window.geom.right() >= app.window_w;
}

Rect client_scrollbar_rect(App& app, const FloatWindow& window)
{
    // In a left dock the bar lies along the window's outer left edge. Elsewhere it ends at the
    // client area's right edge, or at the window's own when that meets the edge of the main
    // window.
    const Rect client = float_client_rect(app, window);
    const int right = float_flush_right(app, window) ? window.geom.right() : client.right();
    return {window.dock == Dock::Left ? window.geom.x : right - kScrollbarWidth, client.y, kScrollbarWidth,
            client.h};
}

Rect imgui_panel_rect(App& app, const FloatWindow& window)
{
    const Rect client = float_client_rect(app, window);
    const int left = window.geom.x + help_pad;
    const int right = float_flush_right(app, window) ? app.window_w + kFlushOverhang : client.right();
    return {left, client.y, right - left, client.h};
}

// A press beside the thumb first centres the thumb on the pointer, and the drag then goes on from
// there.
bool press_client_scrollbar(App& app, FloatWindow& window, int x, int y)
{
    // A document window's scrollbar is that of its view.
    if (window.kind == WindowKind::Document || drawn_by_chrome(app, window) ||
        !client_scrollbar_rect(app, window).contains(x, y))
        return false;
    const SDL_Rect thumb = client_thumb(app, window).rect;
    if (y < thumb.y || y >= thumb.y + thumb.h)
        move_thumb(app, window, static_cast<float>(y - thumb.h / 2));
    window.thumb_drag = true;
    // The thumb is worked out anew because move_thumb may have shifted it. A grab measured from
    // the old place would make the thumb jump at the first motion.
    window.thumb_grab = static_cast<float>(y - client_thumb(app, window).rect.y);
    return true;
}

void drag_client_thumb(App& app, FloatWindow& window, int y)
{
    move_thumb(app, window, static_cast<float>(y) - window.thumb_grab);
}

// A tool window takes the wheel even when nothing in it moves, so that the view beneath does not
// scroll instead.
bool float_wheel(App& app, int x, int y, int notches)
{
    FloatWindow* const window = tool_window_at(app, x, y);
    if (!window)
        return false;
    if (notches == 0 || drawn_by_chrome(app, *window))
        return true;

    const bool context = window->kind == WindowKind::Context;
    const bool zooms = context || window->kind == WindowKind::Help || window->kind == WindowKind::HoverHelp;
    if (zooms && modifiers_of(SDL_GetModState()).ctrl) {
        // One zoom step for each event, however many notches it carries.
        zoom_in_target(app, context ? ZoomTarget::Context : ZoomTarget::Help, kNoView, notches > 0 ? 1 : -1);
    } else {
        const float step = window->kind == WindowKind::Help ? kHelpWheelStep : kWheelStep;
        // Three notches up in the Help window take 144 off the offset. Only the lower end is held
        // here; the far end is held by clamp_window_scroll.
        window->scroll = std::max(0.0f, window->scroll - step * static_cast<float>(notches));
    }
    return true;
}

bool float_page_scroll(App& app, int x, int y, bool up)
{
    FloatWindow* const window = tool_window_at(app, x, y);
    if (!window)
        return false;
    const float page = kPageStep * static_cast<float>(std::max(1, float_client_rect(app, *window).h));
    window->scroll += up ? -page : page;
    clamp_window_scroll(app, *window);
    return true;
}

}  // namespace quorvel::app

/*
 * Draws the open windows once a frame. `draw_floats` has them placed, closes document windows
 * whose buffer is gone, raises those that have just appeared, and then draws each by its kind.
 * Some kinds have a drawing function of their own, while others show a panel of the chrome inside
 * a common frame. Closing and raising change the stack, so both must be done before the walk that
 * draws it.
 */
#include "app/drawing/draw_windows.h"

#include <algorithm>
#include <string>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_window.h"
#include "app/downloads/downloads_window.h"
#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/ui_scale.h"
#include "app/history/history_panel_view.h"
#include "app/identity/nostr_compose.h"
#include "app/library/revision_panel.h"
#include "app/media/media_panel_drawing.h"
#include "app/shell/app.h"
#include "app/speech/speech_panel.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/help_and_context_windows.h"
#include "app/windows/hover_help.h"
#include "app/windows/outline_and_backlinks_windows.h"
#include "app/windows/vertical_tabs.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr int kMinDocumentWidth = 280;
constexpr int kMinDocumentHeight = 200;
// The share of the service's colour that is mixed into the face of an idle head; the line beneath
// takes the colour whole.
constexpr float kServiceTint = 0.14f;
constexpr int kServiceLine = 2;

/// The paper that the frame has just painted under a panel, as far as the renderer's clip let it.
PanelGround panel_paper(App& app, const FloatWindow& window)
{
    SDL_Rect paper = sdl_rect(client_paper(window));
    // Without a clip the whole paper counts. When there is a clip and the two do not meet, the
    // rectangle is emptied, so that the panel is not told of paper where none was painted.
    if (SDL_Rect clip{}; SDL_RenderClipEnabled(app.sdl_renderer) &&
                         SDL_GetRenderClipRect(app.sdl_renderer, &clip) &&
                         !SDL_GetRectIntersection(&paper, &clip, &paper))
        paper = {};
    return {{paper.x, paper.y, paper.w, paper.h}, theme::palette().paper};
}

// The frame has to be painted first, because it lays the paper that `panel_paper` then describes
// to the chrome.
void draw_chrome_panel(App& app, const FloatWindow& window, const std::string& title)
{
    if (!draw_floating_frame(app, window, title, float_active(app, window), 0))
        return;
    // The panel is drawn from a picture of itself on that paper, so that what it draws alike is not drawn
    // again at every frame.
    const PanelGround paper = panel_paper(app, window);
    app.ui->render_embedded_panel(app.sdl_renderer, float_ui_layer(app, window), nullptr, &paper);
}

/// Stands in for the bars above a view, which the chrome draws only for the focused window.
void draw_idle_head(App& app, const Pane& pane)
{
    // Widens the head over a scrollbar on the left, so that no gap is left above it.
    const int reach = pane.scrollbar_left ? kSbW : 0;
    const SDL_Rect head{pane.view_x - reach, pane.view_y - pane.head_h, pane.view_w + reach, pane.head_h};
    theme::Rgb face = theme::palette().face;
    theme::Rgb line = theme::palette().shadow;
    int line_h = 1;
    // With a service bar the line is at least 2 pixels thick and grows with the interface scale;
    // without one it is a single pixel of shadow.
    if (pane.service_bar_shown && pane.service_bar) {
        line = Rgba::from_rgb(pane.service_bar->color);
        face = theme::mix(face, line, kServiceTint);
        line_h = std::max(kServiceLine, scaled(kServiceLine, app.ui_scale));
    }
    theme::fill(app.sdl_renderer, head, face);
    // Painted over the face, inside the head's bottom edge, so that a thicker line does not reach
    // into the view.
    theme::fill(app.sdl_renderer, {head.x, pane.view_y - line_h, head.w, line_h}, line);
}

void draw_document_window(App& app, FloatWindow& window)
{
    grow_floating(app, window, kMinDocumentWidth, kMinDocumentHeight);
    // The frame is drawn before the view is tested, so a window whose view is not live still shows
    // its frame, with nothing in it.
    if (!draw_floating_frame(app, window, soft_title(app, window), float_active(app, window), 0) ||
        !view_live(app, window.view))
        return;
    const Pane& pane = app.panes[window.view];
    const Rect area{pane.view_x, pane.view_y, pane.view_w, pane.view_h};
    set_clip(app.sdl_renderer, area);
    fill_doc_paper(app, sdl_rect(area));
    draw_pane(app, window.view);
    // Lifted before the bars are drawn, as the head lies above the clipped area and would be cut
    // away.
    clear_clip(app.sdl_renderer);

    if (window.view == app.focus)
        app.ui->render_embedded_panel(app.sdl_renderer, UiPanelLayer::FindBar);
    else if (pane.head_h > 0)
        draw_idle_head(app, pane);
}

// There is no default case, so that a compiler can warn when a new kind of window is left out.
void draw_window(App& app, FloatWindow& window)
{
    switch (window.kind) {
    case WindowKind::Document: return draw_document_window(app, window);
    case WindowKind::Help: return draw_help_window(app);
    case WindowKind::Outline: return draw_outline_panel(app);
    case WindowKind::Backlinks: return draw_backlinks_panel(app);
    case WindowKind::Sitemap: return draw_sitemap_panel(app);
    case WindowKind::Page: return draw_page_panel(app);
    case WindowKind::History: return draw_history_panel(app);
    case WindowKind::VerticalTabs: return draw_vertical_tabs(app);
    case WindowKind::Downloads: return draw_downloads_panel(app);
    case WindowKind::Context: return draw_context_window(app);
    case WindowKind::Revisions: return draw_revision_panel(app);
    case WindowKind::HoverHelp: return draw_hover_help_window(app);
    case WindowKind::Media: return draw_media_panel(app);
    case WindowKind::Speech: return draw_speech_panel(app);
    case WindowKind::Styles: return draw_chrome_panel(app, window, "Style Sheets");
    case WindowKind::StyleManager: return draw_chrome_panel(app, window, "Manage Style Sheets");
    case WindowKind::Bookmarks: return draw_chrome_panel(app, window, "Bookmarks");
    case WindowKind::Reply:
        return draw_chrome_panel(app, window, reply_is_nostr(app) ? "Reply" : "Reply (mockup)");
    case WindowKind::Annotations: return draw_chrome_panel(app, window, "Annotations");
    case WindowKind::NostrExplorer: return draw_chrome_panel(app, window, "Nostr Explorer");
    case WindowKind::LemmyExplorer: return draw_chrome_panel(app, window, "Lemmy Explorer");
    case WindowKind::Subscriptions: return draw_chrome_panel(app, window, "Subscriptions");
    case WindowKind::Certificates: return draw_chrome_panel(app, window, "Certificates");
    case WindowKind::Cookies: return draw_chrome_panel(app, window, "Cookies");
    case WindowKind::Identities: return draw_chrome_panel(app, window, "Identities");
    case WindowKind::RelatedSites: return draw_chrome_panel(app, window, "Related Sites");
    case WindowKind::MatrixExplorer: return draw_chrome_panel(app, window, "Matrix Explorer");
    }
}

void close_orphaned_windows(App& app)
{
    // Runs from last to first, because closing a window takes it out of the list, and the places
    // still to be visited must stay valid. The index is tested before it is lowered, so an empty
    // list is passed over without wrapping round.
    for (std::size_t index = app.soft_windows.size(); index-- > 0;)
        if (!find_buf(app, app.panes[app.soft_windows[index].view].buffer))
            close_doc_window(app, index);
}

// Each pass leaves in a window the number of the next one, so a window that was there last time
// matches `draw_pass`. At pass 7 it is given 8; if it is missing from the stack during passes 8
// and 9, it still holds 8 at pass 10 and is raised.
void raise_appearing_windows(App& app)
{
    for (FloatWindow* window : float_stack(app, false)) {
        if (window->drawn_frame != app.draw_pass)
            raise_float(app, *window);
        window->drawn_frame = app.draw_pass + 1;
    }
    ++app.draw_pass;
}

}  // namespace

void draw_floats(App& app)
{
    place_windows(app);
    close_orphaned_windows(app);
    raise_appearing_windows(app);
    // The stack is fetched again, since raising may have changed its order.
    for (FloatWindow* window : float_stack(app, false))
        draw_window(app, *window);
}

}  // namespace quorvel::app

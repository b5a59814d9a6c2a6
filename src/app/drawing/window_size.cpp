/*
 * Brings the views into line with the size of the window and the room that the docks leave. The
 * size functions only record the new size and set app.relayout; relayout_if_needed does the work
 * later, once for however many requests came in.
 */
#include <SDL3/SDL.h>

#include "app/drawing/pane_drawing.h"
#include "app/shell/app.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

bool usable_size(int w, int h)
{
    constexpr int kMinWindowSide = 64;
    return w >= kMinWindowSide && h >= kMinWindowSide;
}

// Compares the outer edges of the tiles with the docks. With a left dock of 200 pixels and the
// scrollbar on the left, for example, the first view must begin at 200 + kSbW. Without a split,
// first and last are the same pane.
bool tiles_fit_docks(App& app)
{
    const Pane& first = app.panes[kMainView];
    const Pane& last = app.panes[app.split ? kSplitView : kMainView];
    return first.view_x == dock_column_w(app, Dock::Left) + (first.scrollbar_left ? kSbW : 0) &&
           first.view_y - first.head_h == static_cast<int>(app.chrome_top_h) + dock_band_h(app, Dock::Top) &&
           last.view_x + last.view_w == app.window_w - dock_column_w(app, Dock::Right);
}

}  // namespace

void apply_window_size(App& app, int w, int h)
{
    if (!usable_size(w, h) || (w == app.window_w && h == app.window_h))
        return;
    app.window_w = w;
    app.window_h = h;
    app.relayout = true;
    place_windows(app);
}

void sync_window_size(App& app)
{
    if (int w = 0, h = 0; SDL_GetWindowSizeInPixels(app.window, &w, &h))
        apply_window_size(app, w, h);
    // Docks can change while the window keeps its size, which apply_window_size would not notice.
    if (!tiles_fit_docks(app))
        app.relayout = true;
}

void relayout_if_needed(App& app)
{
    // While the window is too small the request stays set, so the layout follows once the size is
    // usable.
    if (!app.relayout || !usable_size(app.window_w, app.window_h))
        return;
    follow_shown_documents(app);
    layout_panes(app);
    // Scrolling to the caret needs panes that are laid out, and may itself ask for another layout.
    if (app.caret_into_view) {
        app.caret_into_view = false;
        scroll_caret_into_view(app, focused_pane(app));
        if (app.relayout)
            layout_panes(app);
    }
    if (app.tool(WindowKind::Outline).open)
        refresh_outline(app);
    if (app.tool(WindowKind::Backlinks).open)
        refresh_backlinks(app);
}

void note_program_selection(App& app)
{
    const Pane& pane = focused_pane(app);
    app.primary_view = app.focus;
    app.primary_buffer = pane.buffer;
    app.primary_sel = pane.sel;
}

}  // namespace quorvel::app

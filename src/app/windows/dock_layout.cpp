/*
 * Works out the rectangles of docked, maximized and floating windows and of the document views
 * inside them, and moves windows between docks. dock_size settles a dock's size from its stored
 * size and the dock opposite, dock_rect places it, and place_dock cuts it among its windows.
 * Columns take the full height of the work area, and bands lie between them. Changes of dock,
 * order or shading set the window's fields first and then place everything through rearrange;
 * undock_window places just its own window and asks for a new layout.
 */
#include "app/windows/dock_layout.h"

#include <algorithm>

#include "app/prompts/find_bar.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kCentreReserve = 64;  ///< Left to the tiles, at scale 1.
constexpr int kCentreShare = 3;     ///< The tiles keep at least this part of the window's length.
constexpr int kMinBandWidth = 64;   ///< At scale 1.
constexpr int kShadedWidthInButtons = 8;
constexpr int kDropStrip = 36;  ///< Along each edge, so that an unused dock can be reached too.

// The array begins with `Dock::Left`, so the index is the distance from it. Only side docks may be
// passed.
int& stored_size(App& app, Dock dock)
{
    return app.dock_sizes[static_cast<std::size_t>(dock) - static_cast<std::size_t>(Dock::Left)];
}

int shaded_height()
{
    return dock_title_h + 1;
}

/// The least that a column is wide or a band high: enough for a few words at the scale of the chrome.
int least_dock_size(const App& app, Dock dock)
{
    return scaled(is_column(dock) ? kMinColumnWidth : kMinBandHeight, app.ui_scale);
}

// A tool window counts only while it is open, a document window in any case. A hidden column
// counts as unused and so takes no room.
bool dock_used(App& app, Dock dock)
{
    const auto in_dock = [dock](const FloatWindow& window) {
        return window.dock == dock && (window.open || window.kind == WindowKind::Document);
    };
    return !dock_hidden(app, dock) &&
           (std::ranges::any_of(app.tool_windows, in_dock) || std::ranges::any_of(app.soft_windows, in_dock));
}

/// Such a band is no higher than its title bars.
bool is_shaded_band(App& app, Dock dock)
{
    // dock_used has to be asked as well, because all_of is true for an empty list and an empty
    // band would pass as shaded.
    return is_band(dock) && dock_used(app, dock) &&
           std::ranges::all_of(dock_windows(app, dock), &FloatWindow::shaded);
}

/// What the docks leave to the tiles along `length`. At a large scale the docks' own sizes grow with the
/// chrome, and a fixed reserve would leave the document a sliver of a small window.
int centre_reserve(const App& app, int length)
{
    // At scale 1, a length of 1200 keeps 400 for the tiles, and a length of 150 keeps 64.
    return std::max(scaled(kCentreReserve, app.ui_scale), length / kCentreShare);
}

/// The width of a column or the height of a band, without its gap.
int dock_size(App& app, Dock dock)
{
    if (is_shaded_band(app, dock))
        return shaded_height();
    const int length = is_column(dock) ? app.window_w : soft_client_bounds(app).height;
    DockDemand demand{.wanted = stored_size(app, dock),
                      .minimum = least_dock_size(app, dock),
                      .room = length - dock_gap - centre_reserve(app, length)};
    // The opposite dock is entered with its stored size, not with its own dock_size, which would
    // in turn ask for this one and never end. A shaded band has a fixed height, so that is simply
    // taken off the room.
    if (const Dock opposite = opposite_dock(dock); dock_used(app, opposite)) {
        demand.room -= dock_gap;
        if (is_shaded_band(app, opposite))
            demand.room -= shaded_height();
        else
            demand.opposite = stored_size(app, opposite);
    }
    return fitted_dock_size(demand);
}

// The room a dock takes from the centre, with its gap; 0 for an unused dock and for one that is
// not at a side.
int dock_extent(App& app, Dock dock)
{
    return is_side_dock(dock) && dock_used(app, dock) ? dock_size(app, dock) + dock_gap : 0;
}

void place_dock(App& app, Dock dock)
{
    if (!dock_used(app, dock))
        return;
    const std::vector<FloatWindow*> windows = dock_windows(app, dock);
    const bool all_shaded = is_shaded_band(app, dock);
    std::vector<DockShare> shares;
    // In a band where all are shaded, the windows are passed as open ones, so that they share the
    // full width instead of leaving most of it empty.
    for (const FloatWindow* window : windows)
        shares.push_back({window->share, window->shaded && !all_shaded});

    const Rect area = dock_rect(app, dock);
    // The gaps are taken off before the length is divided, and put back between the slices below.
    const int gaps = (static_cast<int>(windows.size()) - 1) * dock_gap;
    const std::vector<int> slices =
        is_band(dock) ? dock_slices_shaded(shares, area.w - gaps, kShadedWidthInButtons * float_close_w)
                      : dock_slices_shaded(shares, area.h - gaps, shaded_height());

    for (std::size_t index = 0; index < windows.size(); ++index) {
        FloatWindow& window = *windows[index];
        // With a gap of 4, a column 304 high and two equal windows, the boundaries are 0, 150 and
        // 300, and the second window starts at 154.
        const int offset = slices[index] + static_cast<int>(index) * dock_gap;
        const int length = slices[index + 1] - slices[index];
        // A shaded window among open ones in a band is cut to its title bar. In a column its slice
        // is already that low.
        const int band_h = window.shaded ? std::min(area.h, shaded_height()) : area.h;
        set_window_rect(app, window,
                        is_band(dock) ? Rect{area.x + offset, area.y, length, band_h}
                                      : Rect{area.x, area.y + offset, area.w, length});
    }
}

/// A floating window larger than the work area, such as a default rectangle at a large scale, is cut to it,
/// so that its edges, buttons and scrollbar stay within reach.
void fit_in_work_area(App& app, FloatWindow& window)
{
    // With a width of 0 the cut would leave nothing of the rectangle.
    if (app.window_w <= 0)
        return;
    const Rect& rect = window.geom;
    const int height = soft_client_bounds(app).height;
    set_window_rect(app, window, {rect.x, rect.y, std::min(rect.w, app.window_w), std::min(rect.h, height)});
}

// Windows in side docks are passed over, since place_dock has dealt with them.
void place_undocked(App& app, FloatWindow& window)
{
    if (window.dock == Dock::Fill) {
        set_window_rect(app, window, dock_rect(app, Dock::Fill));
    } else if (window.dock == Dock::Floating) {
        fit_in_work_area(app, window);
        snap_window(app, window);
    }
}

// Needs the window's final rectangle and a valid slot; place_windows sees to both.
void place_view(App& app, const FloatWindow& window)
{
    Pane& pane = app.panes[window.view];
    const Rect client = float_client_rect(app, window);
    const int width = std::max(1, client.w);
    // The head gets at most half of the client area, so a client 40 high with a head of 30 gives
    // it 20 and leaves the rest to the text and the bars below.
    pane.head_h = std::min(pane_head_h(app, pane), std::max(0, client.h / 2));
    const int foot_h = find_bar_h(app, pane) + (pane_paged(app, pane) ? page_bar_h(app) : 0);
    const int height = std::max(1, client.h - pane.head_h - foot_h);

    // A mere move needs no new layout. The comparison must come before the new size is written.
    if (width != pane.view_w || height != pane.view_h)
        app.relayout = true;
    pane.view_x = client.x;
    pane.view_y = client.y + pane.head_h;
    pane.view_w = width;
    pane.view_h = height;
}

void rearrange(App& app)
{
    // Set here because place_windows asks for a layout only when the view of a document window
    // changes size, while the tiles may change as well.
    app.relayout = true;
    place_windows(app);
}

/// Orders the window before the first of the dock whose middle is not before the drop point.
void insert_in_dock(App& app, FloatWindow& window, Dock dock, int x, int y)
{
    std::vector<FloatWindow*> windows = dock_windows(app, dock);
    // The window may already be in this dock and only be changing its place, so it is taken out
    // before the search. With middles at 100 and 300, a drop at 200 puts it between the two, and
    // one at exactly 100 puts it first.
    std::erase(windows, &window);
    const auto place = std::ranges::find_if(windows, [&](const FloatWindow* other) {
        const Rect& rect = other->geom;
        return is_column(dock) ? rect.y + rect.h / 2 >= y : rect.x + rect.w / 2 >= x;
    });
    windows.insert(place, &window);
    // Numbering from 0 again leaves no two windows of the dock with the same order.
    for (int order = 0; FloatWindow * docked : windows)
        docked->dock_order = order++;
}

}  // namespace

std::vector<FloatWindow*> dock_windows(App& app, Dock dock)
{
    std::vector<FloatWindow*> windows = float_stack(app, false);
    std::erase_if(windows, [dock](const FloatWindow* window) { return window->dock != dock; });
    // The stable sort keeps windows of equal order as float_stack gave them.
    std::ranges::stable_sort(windows, {}, &FloatWindow::dock_order);
    return windows;
}

int dock_column_w(App& app, Dock dock)
{
    return is_column(dock) ? dock_extent(app, dock) : 0;
}

int dock_band_h(App& app, Dock dock)
{
    return is_band(dock) ? dock_extent(app, dock) : 0;
}

// Does not ask whether the dock is in use: an unused side dock gives the rectangle that it would
// have. `Floating` gives an empty one.
Rect dock_rect(App& app, Dock dock)
{
    const WorkArea area = soft_client_bounds(app);
    if (is_column(dock)) {
        const int width = dock_size(app, dock);
        return {dock == Dock::Left ? 0 : app.window_w - width, area.top, width, area.height};
    }
    if (is_band(dock)) {
        const int left = dock_extent(app, Dock::Left);
        // The least width wins over the columns, so in a very narrow window a band can reach over
        // the right one.
        const int width = std::max(scaled(kMinBandWidth, app.ui_scale),
                                   app.window_w - left - dock_extent(app, Dock::Right));
        const int height = dock_size(app, dock);
        return {left, dock == Dock::Top ? area.top : area.bottom - height, width, height};
    }
    return dock == Dock::Fill ? Rect{0, area.top, app.window_w, area.height} : Rect{0, area.top, 0, 0};
}

// Only columns can be hidden; for a band, `Fill` or `Floating` the answer is false.
bool dock_hidden(const App& app, Dock dock)
{
    return (dock == Dock::Left && app.hide_left) || (dock == Dock::Right && app.hide_right);
}

void set_dock_hidden(App& app, Dock dock, bool hidden)
{
    if (!is_column(dock) || dock_hidden(app, dock) == hidden)
        return;
    // The views' places must be noted before the change of width moves their text.
    keep_views(app);
    // A window that goes out of sight must not keep the focus. If it shows the focused view, the
    // last focused tile takes over.
    for (const FloatWindow* window : dock_windows(app, dock)) {
        unfocus_float(app, *window);
        if (window->kind == WindowKind::Document && window->view == app.focus)
            focus_view(app, app.last_tiled);
    }
    (dock == Dock::Left ? app.hide_left : app.hide_right) = hidden;
    rearrange(app);
}

void place_windows(App& app)
{
    // The docks need only stored sizes, so their order among themselves does not matter. The
    // document views come last because they are fitted into the rectangles set before.
    for (const Dock dock : kSideDocks)
        place_dock(app, dock);
    for (FloatWindow* window : float_stack(app, false))
        place_undocked(app, *window);
    for (const FloatWindow& window : app.soft_windows)
        if (view_live(app, window.view))
            place_view(app, window);
}

void set_window_rect(App& app, FloatWindow& window, const Rect& rect)
{
    // Only a new width makes these contents stale; a new height or position leaves the flags
    // alone. A flag that is already set stays set.
    if (rect.w != window.geom.w) {
        app.help_layout_stale |= window.kind == WindowKind::Help;
        app.context.relayout |= window.kind == WindowKind::Context;
    }
    window.geom = rect;
}

// The point decides the order within a side dock and is not used for `Fill`.
void dock_window(App& app, FloatWindow& window, Dock dock, int x, int y)
{
    if (dock == Dock::Floating)
        return undock_window(app, window);

    // Only a floating rectangle is kept, so a window that goes from dock to dock still returns to
    // its last free place.
    if (window.dock == Dock::Floating)
        window.free_geom = window.geom;
    // Without this check, maximizing a maximized window would store `Fill` as the dock to return
    // to. The share is reset for a new side dock, where it would be measured against other
    // neighbours, but it survives `Fill`.
    if (window.dock != dock) {
        window.shaded = false;
        if (dock == Dock::Fill)
            window.restore_dock = window.dock;
        else
            window.share = 1;
    }
    if (is_side_dock(dock)) {
        // A window dropped on a hidden column brings that column back.
        set_dock_hidden(app, dock, false);
        insert_in_dock(app, window, dock, x, y);
        window.restore_dock = Dock::Floating;
    }
    window.dock = dock;
    rearrange(app);
}

void undock_window(App& app, FloatWindow& window)
{
    if (window.dock == Dock::Floating)
        return;
    window.dock = window.restore_dock = Dock::Floating;
    window.shaded = false;
    // The free rectangle was saved by dock_window when the window last left the floating state.
    set_window_rect(app, window, window.free_geom);
    snap_window(app, window);
    app.relayout = true;
}

void toggle_maximize(App& app, FloatWindow& window)
{
    if (window.dock != Dock::Fill) {
        dock_window(app, window, Dock::Fill, 0, 0);
    } else if (is_side_dock(window.restore_dock)) {
        // Set directly, because dock_window would reset the share and the order. A window with
        // share 2 in the left dock is thus back there with share 2 after two toggles.
        window.dock = window.restore_dock;
        window.restore_dock = Dock::Floating;
        rearrange(app);
    } else {
        undock_window(app, window);
    }
}

void toggle_shade(App& app, FloatWindow& window)
{
    if (!is_side_dock(window.dock))
        return;
    // A window that is about to show only its title must not hold the focus.
    if (!window.shaded)
        unfocus_float(app, window);
    window.shaded = !window.shaded;
    window.let_go();
    rearrange(app);
}

Dock compute_dock_zone(App& app, int x, int y)
{
    const WorkArea area = soft_client_bounds(app);
    // A dock in use can be reached over its whole extent, an unused one over the strip along its
    // edge.
    const auto reach = [&app](Dock dock) { return std::max(kDropStrip, dock_extent(app, dock)); };
    if (y < area.top || y > area.bottom)
        return Dock::Floating;
    // The columns are tested first, so the corners belong to them, and the bottom goes before the
    // top where their zones meet.
    if (x < reach(Dock::Left))
        return Dock::Left;
    if (x > app.window_w - reach(Dock::Right))
        return Dock::Right;
    if (y > area.bottom - reach(Dock::Bottom))
        return Dock::Bottom;
    if (y >= area.top + reach(Dock::Top))
        return Dock::Floating;
    // With a window 1200 wide, a drop at the top from 301 to 899 maximizes, unless a top dock is
    // in use; then it joins that dock.
    const bool in_middle_half = x > app.window_w / 4 && x < 3 * app.window_w / 4;
    return in_middle_half && !dock_used(app, Dock::Top) ? Dock::Fill : Dock::Top;
}

void dock_resize_side(App& app, Dock dock, int size)
{
    if (!is_side_dock(dock))
        return;
    const auto store_shown_size = [&app](Dock side) {
        // A shaded band shows only its title height, which must not replace the size it opens to.
        if (!is_shaded_band(app, side))
            stored_size(app, side) = dock_size(app, side);
    };
    // The opposite dock is first set to the size it has on screen, so that the new size is weighed
    // against what is seen and not against an older, larger wish. With room for 600 and the
    // opposite shown at 225, asking for 400 stores 400 * 600 / 625 = 384.
    if (dock_used(app, opposite_dock(dock)))
        store_shown_size(opposite_dock(dock));
    stored_size(app, dock) = std::max(size, least_dock_size(app, dock));
    store_shown_size(dock);
}

}  // namespace quorvel::app

/*
 * Finds the window, resize edge or chrome layer at a point, and keeps windows inside the work
 * area. The searches walk the window stack backwards, so the first match is the topmost.
 * `float_at` tests only a window's rectangle, while `window_hit_at` also counts the resize zones
 * outside it and serves `float_resize_at` and `dock_edge_at`. The snapping functions take their
 * limits from `soft_client_bounds`, which moving, resizing and the tab strip use too.
 */
#include "app/windows/window_hit_test.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "app/prompts/find_bar.h"
#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_stack.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kEdgeInside = 2;  ///< How far a resize zone reaches into its window.
constexpr int kMinWorkHeight = 160;
constexpr int kSnapDistance = 16;
constexpr float kTabStripHeight = 29;
constexpr int kClientBorder = 5;
constexpr int kLeftScrollbarRoom = 12;

// Apart from `Document`, a kind that is missing here falls back to `Main` in `float_ui_layer`.
constexpr std::pair<WindowKind, UiPanelLayer> kPanelLayers[] = {
    {WindowKind::Styles, UiPanelLayer::Styles},
    {WindowKind::StyleManager, UiPanelLayer::StyleManager},
    {WindowKind::Bookmarks, UiPanelLayer::Bookmarks},
    {WindowKind::Reply, UiPanelLayer::ReplyEditor},
    {WindowKind::Annotations, UiPanelLayer::Annotations},
    {WindowKind::Context, UiPanelLayer::Context},
    {WindowKind::NostrExplorer, UiPanelLayer::NostrExplorer},
    {WindowKind::LemmyExplorer, UiPanelLayer::LemmyExplorer},
    {WindowKind::Subscriptions, UiPanelLayer::Subscriptions},
    {WindowKind::Certificates, UiPanelLayer::Certificates},
    {WindowKind::Cookies, UiPanelLayer::Cookies},
    {WindowKind::Identities, UiPanelLayer::Identities},
    {WindowKind::RelatedSites, UiPanelLayer::RelatedSites},
    {WindowKind::MatrixExplorer, UiPanelLayer::MatrixExplorer},
};

unsigned floating_edges_at(const Rect& rect, int x, int y)
{
    // Settles the outer limits of all four zones, so the tests below need only the inner ones.
    // With a `help_edge` of 6, a left side at 100 answers from 94 to 101. A corner gives two edges
    // at once.
    if (x < rect.x - help_edge || x > rect.right() + help_edge || y < rect.y - help_edge ||
        y > rect.bottom() + help_edge)
        return 0;
    const bool top = y < rect.y + kEdgeInside;
    // The maximize button ends at the window's right side. Beside the title, the right edge
    // therefore counts only outside the window, or the button's last pixels would resize instead.
    const bool on_title_buttons = x <= rect.right() && !top && y < rect.y + help_title_h;
    return (x < rect.x + kEdgeInside ? kEdgeLeft : 0) |
           (x >= rect.right() - kEdgeInside && !on_title_buttons ? kEdgeRight : 0) | (top ? kEdgeTop : 0) |
           (y >= rect.bottom() - help_edge ? kEdgeBottom : 0);
}

unsigned edges_at(const FloatWindow& window, int x, int y)
{
    if (window.dock == Dock::Floating)
        return floating_edges_at(window.geom, x, y);
    // A side dock can be resized only while unrolled, and only at the edge facing the middle.
    // `Dock::Fill` has no edges.
    if (!is_side_dock(window.dock) || window.shaded)
        return 0;
    // Shrinking the window first makes the gutter begin inside it and run across the gap: for a
    // left dock ending at 300 with a gap of 4, from 298 to 304.
    const Rect core =
        is_column(window.dock) ? window.geom.grown(-kEdgeInside, 0) : window.geom.grown(0, -kEdgeInside);
    return inner_gutter(window.dock, core, kEdgeInside + dock_gap).contains(x, y) ? inner_edge(window.dock)
                                                                                  : 0;
}

}  // namespace

FloatWindow* float_at(App& app, int x, int y)
{
    const std::vector<FloatWindow*> stack = float_stack(app, false);
    for (FloatWindow* window : std::views::reverse(stack))
        if (window->geom.contains(x, y))
            return window;
    return nullptr;
}

std::optional<UiPanelLayer> float_layer_at(App& app, int x, int y)
{
    const FloatWindow* const window = float_at(app, x, y);
    return window ? std::optional(float_ui_layer(app, *window)) : std::nullopt;
}

UiPanelLayer float_ui_layer(App& app, const FloatWindow& window)
{
    if (window.kind == WindowKind::Document) {
        // Only the window of the focused view can have the bars, as both the find bar and the
        // pane's head are looked up for the focus.
        const bool has_bars =
            window.view == app.focus && (find_bar_shown(app) || focused_pane(app).head_h > 0);
        return has_bars ? UiPanelLayer::FindBar : UiPanelLayer::Main;
    }
    for (const auto& [kind, layer] : kPanelLayers)
        if (kind == window.kind)
            return layer;
    return UiPanelLayer::Main;
}

WindowHit window_hit_at(App& app, int x, int y)
{
    const std::vector<FloatWindow*> stack = float_stack(app, false);
    for (FloatWindow* window : std::views::reverse(stack))
        if (const unsigned edges = edges_at(*window, x, y); edges != 0 || window->geom.contains(x, y))
            return {window, edges};
    return {};
}

unsigned float_resize_at(App& app, int x, int y)
{
    return window_hit_at(app, x, y).edges;
}

bool dock_edge_at(App& app, int x, int y)
{
    const WindowHit hit = window_hit_at(app, x, y);
    // A hit with edges always has a window, which is what makes the dereference valid.
    return hit.edges != 0 && is_side_dock(hit.window->dock);
}

bool over_tab_strip(App& app, int x, int y)
{
    if (!app.tab_bar_visible || app.chrome_hidden || app.media_fullscreen || app.tabs.empty())
        return false;
    const auto height = static_cast<int>(kTabStripHeight * app.ui_scale);
    // The strip is the lowest part of the chrome and ends where the work area begins. At a scale
    // of 1.5 it is 43 high, so a work area at 120 puts it from 77 to 120.
    return Rect{0, soft_client_bounds(app).top - height, app.window_w, height}.contains(x, y);
}

Rect float_client_rect(App&, const FloatWindow& window)
{
    // These windows leave room for a scrollbar on the left, which moves the content right and
    // narrows it by the same amount.
    const bool scrollbar_at_left = window.dock == Dock::Left && window.kind != WindowKind::Media &&
                                   window.kind != WindowKind::Speech && window.kind != WindowKind::Document;
    const int left = help_pad + (scrollbar_at_left ? kLeftScrollbarRoom : 0);
    const int top = title_bar_rect(window).h + kClientBorder;
    const Rect& rect = window.geom;
    return {rect.x + left, rect.y + top, rect.w - left - kClientBorder, rect.h - top - help_grip_h - 1};
}

WorkArea soft_client_bounds(const App& app)
{
    const auto top = static_cast<int>(app.chrome_top_h);
    const int bottom = app.window_h - status_bar_h;
    // Only the height has a floor: with top 120 and bottom 200 it is 160, although the rows
    // between them are 80.
    return {top, bottom, std::max(kMinWorkHeight, bottom - top)};
}

void snap_soft_geom(App& app, int& x, int& y, int w, int h)
{
    const WorkArea area = soft_client_bounds(app);
    // `std::clamp` needs a lower limit that is no greater than the upper one. A window larger than
    // the area therefore gets both limits equal and sits at the left or top.
    const int rightmost = std::max(0, app.window_w - w);
    const int lowest = std::max(area.top, area.bottom - h);
    x = std::clamp(x, 0, rightmost);
    y = std::clamp(y, area.top, lowest);

    if (x < kSnapDistance)
        x = 0;
    if (y < area.top + kSnapDistance)
        y = area.top;
    // In a main window 800 wide, a window 300 wide at 490 goes to 500. When both sides are near,
    // the later test wins: with a rightmost place of 10, x = 5 goes to 0 and then to 10.
    if (x > rightmost - kSnapDistance)
        x = rightmost;
    if (y > lowest - kSnapDistance)
        y = lowest;
}

void snap_window(App& app, FloatWindow& window)
{
    snap_soft_geom(app, window.geom.x, window.geom.y, window.geom.w, window.geom.h);
}

}  // namespace quorvel::app

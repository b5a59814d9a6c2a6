/*
 * Draws the gaps between docked windows and the gutters on the docks' inner edges, and lets the
 * pointer drag the gap between two neighbours. A press records the pair's sizes and shares in
 * `split_drag`, each motion computes new shares from that record, and a release resets it. A dock
 * other than `Floating` in the record means that a drag is under way. A gap is known by its dock
 * and the index of the window before it in dock_windows, so an index holds only while that list
 * stays the same.
 */
#include <algorithm>
#include <optional>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/split_chrome.h"
#include "app/shell/app.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kGutterSlop = 2;
constexpr int kMinSplitSize = 56;  ///< At scale 1.
constexpr int kGripDots = 5;

/// The gap after the window at `index` of a dock.
struct SplitPlace {
    Dock dock = Dock::Floating;
    std::size_t index = 0;

    bool operator==(const SplitPlace&) const = default;
};

// `a` must come before `b` in the dock. In a band a shaded window is only as high as its title
// bar, so the higher of the two decides how far the gap reaches.
Rect gap_between(Dock dock, const Rect& a, const Rect& b)
{
    return is_column(dock) ? Rect{a.x, a.bottom(), a.w, b.y - a.bottom()}
                           : Rect{a.right(), a.y, b.x - a.right(), std::max(a.h, b.h)};
}

std::optional<SplitPlace> find_dock_split(App& app, int x, int y)
{
    const FloatWindow* const covering = float_at(app, x, y);
    for (const Dock dock : kSideDocks) {
        // A floating window, or one of another dock, hides the gaps beneath it. A window of this
        // dock does not, because the slop reaches into the neighbours of a gap.
        if (covering && covering->dock != dock)
            continue;
        const std::vector<FloatWindow*> windows = dock_windows(app, dock);
        // Written as a sum because `size() - 1` would wrap around for an empty dock.
        for (std::size_t index = 0; index + 1 < windows.size(); ++index) {
            // A shaded window has a fixed length, so there is no share to drag.
            if (windows[index]->shaded || windows[index + 1]->shaded)
                continue;
            const Rect gap = gap_between(dock, windows[index]->geom, windows[index + 1]->geom);
            // The slop widens the gap only in the direction in which it is dragged.
            if ((is_column(dock) ? gap.grown(0, kGutterSlop) : gap.grown(kGutterSlop, 0)).contains(x, y))
                return SplitPlace{dock, index};
        }
    }
    return std::nullopt;
}

/// What the pointer is on, if nothing covers it.
struct GutterHover {
    int x = 0;
    int y = 0;
    unsigned edges = 0;
    std::optional<SplitPlace> split{};
};

// When the pointer is not on the canvas, the result has no edges and no split, so nothing is drawn
// as hovered.
GutterHover gutter_hover(App& app)
{
    if (!canvas_hover(app, nullptr))
        return {};
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    return {x, y, float_resize_at(app, x, y), find_dock_split(app, x, y)};
}

void draw_gutter(App& app, const Rect& rect, theme::Hot hot, bool with_grip)
{
    theme::draw_gutter(app.sdl_renderer, sdl_rect(rect), theme::palette().face_dark, hot);
    if (with_grip)
        theme::draw_grip_dots(app.sdl_renderer, sdl_rect(rect), app.ui_scale, kGripDots);
}

void draw_dock_edge(App& app, Dock dock, std::span<FloatWindow* const> windows, const GutterHover& hover)
{
    const Rect area = dock_rect(app, dock);
    const Rect gutter = inner_gutter(dock, area, dock_gap);
    const unsigned edge = inner_edge(dock);
    // Paints the whole dock area, so the gaps between its windows must be drawn afterwards.
    for (const Rect& rect : {area, gutter})
        theme::fill(app.sdl_renderer, sdl_rect(rect), theme::palette().face_dark);

    // A resize in progress goes before hovering. The edge bits alone do not tell which window or
    // dock they belong to, so the pointer must also be on this gutter.
    theme::Hot hot = theme::Hot::Idle;
    if (std::ranges::any_of(windows, [edge](const FloatWindow* w) { return (w->resize_edges & edge) != 0; }))
        hot = theme::Hot::Drag;
    else if ((hover.edges & edge) != 0 && gutter.grown(kGutterSlop, 0).contains(hover.x, hover.y))
        hot = theme::Hot::Hover;
    draw_gutter(app, gutter, hot, true);
}

// During a drag only the dragged gap is lit, even when the pointer has run on to another.
theme::Hot split_heat(const DockSplitDrag& drag, SplitPlace place, const GutterHover& hover)
{
    if (drag.dock != Dock::Floating)
        return place == SplitPlace{drag.dock, drag.index} ? theme::Hot::Drag : theme::Hot::Idle;
    return hover.split == place ? theme::Hot::Hover : theme::Hot::Idle;
}

}  // namespace

DockSplit dock_split_at(App& app, int x, int y)
{
    const auto split = find_dock_split(app, x, y);
    if (!split)
        return DockSplit::None;
    return is_band(split->dock) ? DockSplit::SideBySide : DockSplit::Stacked;
}

bool dock_split_press(App& app, int x, int y)
{
    const auto split = find_dock_split(app, x, y);
    if (!split)
        return false;
    const std::vector<FloatWindow*> windows = dock_windows(app, split->dock);
    const FloatWindow& a = *windows[split->index];
    const FloatWindow& b = *windows[split->index + 1];
    const bool band = is_band(split->dock);
    // These are the values at the press. Motions start from them rather than from the last step,
    // so a pointer that overshoots a limit and returns finds the gap under it again.
    app.split_drag = {.dock = split->dock,
                      .index = split->index,
                      .start = band ? x : y,
                      .size_a = band ? a.geom.w : a.geom.h,
                      .size_b = band ? b.geom.w : b.geom.h,
                      .share_a = a.share,
                      .share_b = b.share};
    return true;
}

bool dock_split_motion(App& app, int x, int y)
{
    const DockSplitDrag& drag = app.split_drag;
    if (drag.dock == Dock::Floating)
        return false;
    const std::vector<FloatWindow*> windows = dock_windows(app, drag.dock);
    // A window may have left the dock during the drag, and then the pair no longer exists. `drag`
    // refers to the very state that the release resets, so it is not read after that.
    if (windows.size() < drag.index + 2) {
        dock_split_release(app);
        return false;
    }
    if (const int total = drag.size_a + drag.size_b; total > 0) {
        // A third of the total at most, so that the lower bound of the clamp stays below the upper
        // one: a pair of 60 pixels can be split from 20 to 40.
        const int least = std::min(scaled(kMinSplitSize, app.ui_scale), total / 3);
        const int moved = (is_band(drag.dock) ? x : y) - drag.start;
        const int size_a = std::clamp(drag.size_a + moved, least, total - least);
        // The sum of both shares stays the same, so other windows in the dock keep their sizes.
        // With sizes 200 and 100, shares 2 and 1 and a scale of 1, a move by 80 is held at 244,
        // which gives the shares 2.44 and 0.56.
        const float per_pixel = (drag.share_a + drag.share_b) / static_cast<float>(total);
        windows[drag.index]->share = per_pixel * static_cast<float>(size_a);
        windows[drag.index + 1]->share = per_pixel * static_cast<float>(total - size_a);
    }
    app.relayout = true;
    // Turns the new shares into rectangles at once, so the windows follow the pointer.
    place_windows(app);
    return true;
}

void dock_split_release(App& app)
{
    app.split_drag = {};
}

void draw_dock_gutters(App& app)
{
    const GutterHover hover = gutter_hover(app);
    for (const Dock dock : kSideDocks) {
        const std::vector<FloatWindow*> windows = dock_windows(app, dock);
        if (windows.empty())
            continue;
        draw_dock_edge(app, dock, windows, hover);
        for (std::size_t index = 0; index + 1 < windows.size(); ++index) {
            const FloatWindow& a = *windows[index];
            const FloatWindow& b = *windows[index + 1];
            // A gap beside a shaded window is drawn too, but without the grip, since it cannot be
            // dragged.
            draw_gutter(app, gap_between(dock, a.geom, b.geom),
                        split_heat(app.split_drag, {dock, index}, hover), !a.shaded && !b.shaded);
        }
    }
}

}  // namespace quorvel::app

/*
 * Divides the middle of the window between one or two document tiles and answers questions about
 * the result. `place_centre_rows` works out the free area, splits it and writes each tile's place
 * into its pane. The divider, its button, the diff track and the hit tests keep no rectangles of
 * their own: they work back from the panes' fields, so they hold for the sizes of the last
 * placing. The bars above a document are measured on the way, because their height decides where
 * its view begins. The outline's measures at the end depend on its window and the font instead.
 */
#include "app/views/central_area.h"

#include <algorithm>
#include <cmath>

#include "app/prompts/find_bar.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_view.h"
#include "app/shell/app.h"
#include "app/views/edit_permission.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "ui/bars/edit_bar.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kMinAreaWidth = 64;
constexpr float kMinSplitRatio = 0.01f;

// The lower bounds win over the docks: in a window 800 wide with columns of 500 and 280, 20 remain
// but the area is 64 wide and runs under the right column.
Rect central_area(App& app)
{
    const int left = dock_column_w(app, Dock::Left);
    const int top = dock_band_h(app, Dock::Top) + static_cast<int>(app.chrome_top_h);
    const int below = status_bar_h + static_cast<int>(app.keyboard_h) + dock_band_h(app, Dock::Bottom);
    return {left, top, std::max(kMinAreaWidth, app.window_w - left - dock_column_w(app, Dock::Right)),
            std::max(1, app.window_h - below - top)};
}

// Entry 0 is the root, and `first` and `second` are positions in this same list. The clamp holds
// the ratio between 0.01 and 0.99, so neither tile is given the whole length.
TileTree tile_tree(const ViewsState& views)
{
    if (!views.split)
        return {{{.view = kMainView}}};
    const float ratio = std::clamp(views.split_ratio, kMinSplitRatio, 1 - kMinSplitRatio);
    return {{{.first = 1, .second = 2, .axis = views.tile_axis, .ratio = ratio},
             {.view = kMainView},
             {.view = kSplitView}}};
}

int pane_foot_h(const App& app, const Pane& pane)
{
    return find_bar_h(app, pane) + (pane_paged(app, pane) ? page_bar_h(app) : 0);
}

void place_tile(App& app, const TilePlace& tile)
{
    Pane& pane = app.panes[tile.view];
    const int old_w = pane.view_w;
    const int old_h = pane.view_h;

    // With tiles side by side, the main view's scrollbar goes to its outer edge, away from the
    // gutter, and the document starts after that strip.
    pane.scrollbar_left = app.split && tile.view == kMainView && app.tile_axis == TileAxis::Columns;
    const int strip = pane.scrollbar_left ? kSbW : 0;
    pane.view_x = tile.rect.x + strip;
    pane.view_w = std::max(1, tile.rect.w - strip);
    // The edit bar wraps to the width just set.
    pane.head_h = std::min(tile.rect.h / 2, pane_head_h(app, pane));
    // The bars above get at most half of the tile. In one 300 high, bars of 180 are cut to 150,
    // and a foot of 30 leaves 120 for the view.
    pane.view_y = tile.rect.y + pane.head_h;
    pane.view_h = std::max(1, tile.rect.h - pane.head_h - pane_foot_h(app, pane));

    // A tile that has merely moved keeps its layout; a new width or height needs another.
    if (pane.view_w != old_w || pane.view_h != old_h)
        app.relayout = true;
}

// Without a split the second pane gets no width. Together with the cleared scrollbar strip this
// makes its `bar_width` 0, which is what keeps bars from being measured for it.
void park_split_tile(App& app, const Rect& area)
{
    Pane& pane = app.panes[kSplitView];
    pane.scrollbar_left = false;
    pane.service_bar_shown = false;
    pane.head_h = 0;
    pane.sheet_bar_h = 0;
    pane.view_x = area.x;
    pane.view_y = area.y;
    pane.view_w = 0;
    pane.view_h = std::max(1, area.h - pane_foot_h(app, pane));
}

// The bars also cover the strip of a scrollbar on the left, which `view_w` leaves out.
int bar_width(const Pane& pane)
{
    return pane.view_w + (pane.scrollbar_left ? kSbW : 0);
}

bool bars_allowed(const App& app, const Pane& pane)
{
    return bar_width(pane) > 0 && !app.chrome_hidden && !app.media_fullscreen;
}

int service_bar_h(App& app, Pane& pane)
{
    constexpr int kRowHeight = 26;
    constexpr int kPadding = 6;
    const ServiceBar* bar = bars_allowed(app, pane) ? pane_service_bar(app, pane) : nullptr;
    if (!bar)
        return 0;
    // A bar without rows still takes the height of one. The padding is added after scaling and so
    // stays 6 at any scale.
    return scaled(std::max(1, static_cast<int>(bar->rows.size())) * kRowHeight, app.ui_scale) + kPadding;
}

}  // namespace

int edit_bar_rows(int width, float scale)
{
    return chrome::fit_edit_bar(width, scale).rows;
}

void place_centre_rows(App& app)
{
    const Rect area = central_area(app);
    TileGeometry geometry;
    tile_tree(app).calculate(0, area, tile_gutter_size(app), geometry);
    for (const TilePlace& tile : geometry.tiles)
        place_tile(app, tile);
    if (!app.split)
        park_split_tile(app, area);
}

int pane_head_h(App& app, Pane& pane)
{
    pane_sheet_doc(app, pane);
    pane.sheet_bar_h = sheet_bar_h(app, pane);
    const int edit_h = edit_bar_h(app, pane);
    // The two bars exclude each other, and the edit bar comes first: while it has a height, the
    // service bar is not even looked up.
    const int service_h = edit_h > 0 ? 0 : service_bar_h(app, pane);
    pane.service_bar_shown = service_h > 0;
    return edit_h + service_h + pane.sheet_bar_h;
}

int edit_bar_h(App& app, const Pane& pane)
{
    constexpr int kRowHeight = 36;
    constexpr int kRowGap = 4;
    constexpr int kPadding = 8;
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!bars_allowed(app, pane) || !buffer || buffer->read_only || pane_read_only(app, pane))
        return 0;
    const int rows = edit_bar_rows(bar_width(pane), app.ui_scale);
    // The gaps lie between rows, so there is one fewer than rows: two rows at scale 1 take 72 + 4
    // + 8 = 84.
    return scaled(kRowHeight * rows + kRowGap * (rows - 1), app.ui_scale) + kPadding;
}

int tile_gutter_size(const App& app)
{
    constexpr int kPlain = 12;
    constexpr int kTrail = 14;
    constexpr int kCompare = 22;
    return scaled(app.tile_compare                   ? kCompare
                  : app.tile_mode == TileMode::Trail ? kTrail
                                                     : kPlain,
                  app.ui_scale);
}

// Worked back from the panes: the second tile starts at its head, not at its view, and the gutter
// ends there. Between columns the divider spans the first pane's head and view but not the find or
// page bar at its foot.
Rect tile_divider_rect(const App& app)
{
    if (!app.split)
        return {};
    const Pane& first = app.panes[kMainView];
    const Pane& second = app.panes[kSplitView];
    const int gutter = tile_gutter_size(app);
    if (app.tile_axis == TileAxis::Rows)
        return {first.view_x, second.view_y - second.head_h - gutter, first.view_w, gutter};
    return {second.view_x - gutter, first.view_y - first.head_h, gutter, first.head_h + first.view_h};
}

Rect tile_mode_button_rect(const App& app)
{
    constexpr int kFromEnd = 8;
    if (!app.split)
        return {};
    const Rect divider = tile_divider_rect(app);
    const int w = scaled(60, app.ui_scale);
    const int h = scaled(22, app.ui_scale);
    if (app.tile_axis == TileAxis::Rows)
        return {divider.right() - kFromEnd - w, divider.y + (divider.h - h) / 2, w, h};
    // The button may be wider than the gutter, and then juts out equally on both sides: at scale
    // 1, 60 in a gutter of 12 puts it 24 to the left of the divider.
    return {divider.x + (divider.w - w) / 2, divider.bottom() - kFromEnd - h, w, h};
}

Rect tile_diff_track_rect(const App& app)
{
    constexpr int kInset = 4;
    if (!app.split || !app.tile_compare)
        return {};
    // The track takes the divider from its start up to the mode button, less the inset. If little
    // room is left, its size stops at 0.
    Rect room = tile_divider_rect(app);
    const Rect button = tile_mode_button_rect(app);
    if (app.tile_axis == TileAxis::Rows)
        room.w = button.x - room.x;
    else
        room.h = button.y - room.y;
    return {room.x + kInset, room.y + kInset, std::max(0, room.w - 2 * kInset),
            std::max(0, room.h - 2 * kInset)};
}

GutterPart gutter_part_at(const App& app, int x, int y)
{
    constexpr int kReach = 2;
    if (!app.split)
        return GutterPart::None;
    // The button and the track lie on the divider, so they are tested before it. The divider
    // itself can be gripped 2 pixels beyond each edge, which makes a gutter of 12 a target of 16.
    if (tile_mode_button_rect(app).contains(x, y))
        return GutterPart::ModeButton;
    if (tile_diff_track_rect(app).contains(x, y))
        return GutterPart::DiffTrack;
    const Rect divider = tile_divider_rect(app);
    const Rect grip{divider.x - kReach, divider.y - kReach, divider.w + 2 * kReach, divider.h + 2 * kReach};
    return grip.contains(x, y) ? GutterPart::Divider : GutterPart::None;
}

int pane_at(App& app, float x, float y)
{
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const FloatWindow* window = float_at(app, px, py);
    if (window && window->kind == WindowKind::Document && view_live(app, window->view)) {
        const Pane& pane = app.panes[window->view];
        // A point on the window's frame or bars misses this rectangle and goes on to the tiles
        // below.
        if (Rect{pane.view_x, pane.view_y, pane.view_w, pane.view_h}.contains(px, py))
            return window->view;
    }
    const Pane& second = app.panes[kSplitView];
    // The second tile's head counts as part of it, while the gutter falls to the main view.
    const bool in_second =
        app.tile_axis == TileAxis::Rows ? py >= second.view_y - second.head_h : px >= second.view_x;
    return app.split && in_second ? kSplitView : kMainView;
}

float local_x(const App& app, float x, int slot)
{
    return x - static_cast<float>(app.panes[slot].view_x);
}

// The scroll position is not added, so this is a height within the view, not within the document.
double content_y(const App& app, float y, int slot)
{
    return y - static_cast<float>(app.panes[slot].view_y);
}

Rect outline_client_rect(const App& app)
{
    constexpr int kInset = 5;
    constexpr int kLeftDockPad = 12;
    const FloatWindow& window = app.tool(WindowKind::Outline);
    const int title = window.dock == Dock::Floating ? help_title_h : dock_title_h;
    const int left = help_pad + (window.dock == Dock::Left ? kLeftDockPad : 0);
    const Rect& geom = window.geom;
    return {geom.x + left, geom.y + title + kInset, geom.w - left - kInset,
            geom.h - title - help_grip_h - kInset - 1};
}

float outline_row_step(const App& app)
{
    constexpr int kLeading = 7;
    constexpr int kMinStep = 18;
    return static_cast<float>(std::max(kMinStep, app.ui_font.size() + kLeading));
}

// Each level moves in by one marker width, and levels 0 and 1 share an indent. At scale 1, level 3
// has its marker at 6 + 28 = 34 and its text at 34 + 14 + 2 = 50.
OutlineRowGeom outline_row_geom(const App& app, int level)
{
    const int marker_w = scaled(14, app.ui_scale);
    const int indent = scaled(6, app.ui_scale) + std::max(0, level - 1) * marker_w;
    return {indent, marker_w, indent + marker_w + scaled(2, app.ui_scale)};
}

}  // namespace quorvel::app

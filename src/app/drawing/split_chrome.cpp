/*
 * Paints what lies between the two tiles of a split, and the preview of where a dragged window
 * would dock. The split's drawing runs from the divider through the diff track, its lanes and the
 * frames of the two views to the mode button and the line between the carets, later parts lying
 * over earlier ones. Each part's rectangle is reported to the window's copies, so anything added
 * here that draws elsewhere must be reported too. The lanes are cached with each tile's diff and
 * the finished track in a texture, and both are made again only when what they were made from no
 * longer matches.
 */
#include "app/drawing/split_chrome.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/drawing/diff_lane.h"
#include "app/drawing/lane_painting.h"
#include "app/drawing/overlay_canvas.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr Rgba kPreviewBlue{40, 100, 180};

Rgba gutter_color(const App& app)
{
    // Comparing overrides the colour of the tile mode.
    if (app.tile_compare)
        return {219, 189, 152};
    return app.tile_mode == TileMode::Trail ? theme::palette().accent_light : theme::palette().face_dark;
}

/// Answers where the text went, from the top of its line to the bottom.
Rect draw_centered(App& app, const Rect& rect, int baseline, std::string_view text, Rgba color)
{
    const int width = app.ui_font.measure(text);
    // A text wider than the rectangle sticks out on both sides: 60 pixels in a width of 40 start
    // 10 before its left edge. Callers that report what was drawn therefore need the answer, not
    // just the rectangle.
    const int x = rect.x + (rect.w - width) / 2;
    app.renderer.draw_text(app.ui_font, static_cast<double>(x), static_cast<double>(baseline), text, color);
    return {x, baseline - app.ui_font.ascender(), width, app.ui_font.height()};
}

/// The smallest rectangle that holds both.
Rect around(const Rect& one, const Rect& other)
{
    const int left = std::min(one.x, other.x);
    const int top = std::min(one.y, other.y);
    return {left, top, std::max(one.right(), other.right()) - left,
            std::max(one.bottom(), other.bottom()) - top};
}

void draw_divider(App& app, bool hot)
{
    constexpr int kGripDots = 5;
    const theme::Palette& palette = theme::palette();
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect rect = tile_divider_rect(app);
    const bool pressed = app.divider_drag;
    const bool rows = app.tile_axis == TileAxis::Rows;
    // A line one pixel thick along the divider, the offset counting across it: downwards between
    // rows, rightwards between columns.
    const auto edge = [&](int offset) {
        return rows ? Rect{rect.x, rect.y + offset, rect.w, 1} : Rect{rect.x + offset, rect.y, 1, rect.h};
    };
    // Pressed goes before hot. During a drag the caller passes no hot part, so the pressed state
    // is read from the app here.
    paint(sdl, rect, pressed ? palette.gutter_drag : hot ? palette.gutter_hover : gutter_color(app));
    paint(sdl, edge(0), pressed ? palette.shadow : palette.light);
    // Light and shadow change places while the divider is pressed, which makes it look sunken.
    paint(sdl, edge((rows ? rect.h : rect.w) - 1), pressed ? palette.light : palette.shadow);
    if (!app.tile_compare)
        theme::draw_grip_dots(sdl, sdl_rect(rect), app.ui_scale, kGripDots);
}

/// Where one tile's half of the diff track lies, and its places along it.
struct TrackHalf {
    Rect track;
    bool rows = false;
    int tile = 0;

    // The track runs across the window between rows and down it between columns; this is its long
    // side.
    int length() const { return rows ? track.w : track.h; }

    Rect piece(int start, int size) const
    {
        const int thickness = rows ? track.h : track.w;
        // The second half starts where the first ends, so an odd thickness leaves no gap: of 9
        // pixels, tile 0 takes 4 from 0 and tile 1 takes 5 from 4. The tile must be 0 or 1.
        const int lane = tile * thickness / 2;
        const int width = std::max(1, (tile + 1) * thickness / 2 - lane);
        return rows ? Rect{track.x + start, track.y + lane, size, width}
                    : Rect{track.x + lane, track.y + start, width, size};
    }

    int along(double share) const
    {
        // Scaled by the last place rather than the length, so a share of 1 still falls on the
        // track: with a length of 101, 0.5 gives 50 and 1 gives 100. Shares outside 0 to 1 are
        // held at the ends.
        return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * static_cast<double>(length() - 1)));
    }
};

TrackHalf track_half(const App& app, const Rect& track, int tile)
{
    return {track, app.tile_axis == TileAxis::Rows, tile};
}

/// The lane of thousands of changes as a few stretches, kept while the changes stand.
const std::vector<LaneCoats>& lane_of(App& app, const TrackHalf& half)
{
    constexpr int kMarkSize = 2;
    TileDiff& diff = app.tile_diffs[half.tile];
    // Only the length is compared, so whoever replaces the shares in `overview` must also make
    // `lane_length` differ, or the old lane stays.
    if (diff.lane_length != half.length()) {
        std::vector<int> starts;
        starts.reserve(diff.overview.size());
        for (const double share : diff.overview)
            starts.push_back(half.along(share));
        diff.lane = lane_coats(starts, kMarkSize);
        diff.lane_length = half.length();
    }
    return diff.lane;
}

void paint_track_and_lanes(App& app, const Rect& track)
{
    paint(app.sdl_renderer, track, theme::palette().face_light);
    for (const int tile : {kMainView, kSplitView}) {
        const TrackHalf half = track_half(app, track, tile);
        // The lane is known only as starts and sizes along the track; the callback puts each
        // stretch into this tile's half, whichever way the track runs.
        paint_lane(app.sdl_renderer, lane_of(app, half), {189, 100, 25, 210},
                   [&](int start, int size) { return half.piece(start, size); });
    }
}

/// The track's face and both lanes, copied from their picture where it shows them as they are. The face
/// covers the track and the lanes lie within it, so the copy leaves what painting them would.
void draw_track_and_lanes(App& app, const Rect& track)
{
    LanePicture& picture = app.diff_track_picture;
    const bool rows = app.tile_axis == TileAxis::Rows;
    const bool fits = picture.w == track.w && picture.h == track.h;
    const Rgba face = theme::palette().face_light;
    // The cheap comparisons come first, and the lanes, compared by their contents, last. Going
    // through lane_of brings a lane up to date before it is compared.
    const bool same = picture.texture && fits && picture.rows == rows && picture.face == face &&
                      picture.lanes[0] == lane_of(app, track_half(app, track, kMainView)) &&
                      picture.lanes[1] == lane_of(app, track_half(app, track, kSplitView));
    if (!same) {
        if (!paint_picture_of(app.sdl_renderer, picture.texture, fits, track,
                              [&] { paint_track_and_lanes(app, track); })) {
            // Without a picture the track is painted straight into the window. Clearing the record
            // keeps a later frame from taking the failed picture for a good one, and lets it try
            // again.
            picture = {};
            paint_track_and_lanes(app, track);
            return;
        }
        picture.w = track.w;
        picture.h = track.h;
        picture.rows = rows;
        picture.face = face;
        // The lanes can be read directly here, since the painting above went through lane_of for
        // both tiles, even where the comparison stopped before reaching them.
        picture.lanes = {app.tile_diffs[kMainView].lane, app.tile_diffs[kSplitView].lane};
    }
    const SDL_FRect to = float_rect(track);
    SDL_RenderTexture(app.sdl_renderer, picture.texture.get(), nullptr, &to);
}

/// A frame around what a tile shows, on its half of the track.
void draw_view_frame(App& app, const Rect& track, int tile)
{
    const TrackHalf half = track_half(app, track, tile);
    const Pane& pane = app.panes[tile];
    const auto height = static_cast<double>(pane.view_h);
    // A document shorter than its view counts as being as tall as the view, so the frame then
    // spans the whole track.
    const double content = std::max(pane.layout.height, height);
    const int start = half.along(pane.scroll_y / content);
    // On a track of length 101, a view of 500 scrolled to 500 in a document of 2000 starts at 25
    // and is 25 long. A very long document would shrink the frame to nothing, hence the least size
    // of 2, which is then cut to what is left of the track.
    const int size = std::max(2, half.along((pane.scroll_y + height) / content) - start);
    paint_outline(app.sdl_renderer, half.piece(start, std::min(size, half.length() - start)),
                  {47, 104, 158, 180});
}

/// Answers where it drew, its label with it, which a large scale may widen past it.
Rect draw_mode_button(App& app, bool hot)
{
    const Rect rect = tile_mode_button_rect(app);
    paint(app.sdl_renderer, rect, hot ? theme::palette().gutter_hover : gutter_color(app));
    theme::bevel(app.sdl_renderer, sdl_rect(rect), theme::Bevel::Raised);
    const char* label = app.tile_compare ? "DIFF" : app.tile_mode == TileMode::Trail ? "TRAIL" : "TILES";
    // The baseline centres the font's full height in the button: in a height of 30, a font 20 high
    // with an ascender of 15 has its baseline 20 below the top.
    return around(rect, draw_centered(app, rect,
                                      rect.y + app.ui_font.ascender() + (rect.h - app.ui_font.height()) / 2,
                                      label, theme::palette().text));
}

std::optional<SDL_Point> caret_in_window(const Pane& pane)
{
    const CaretScreenPos pos = caret_screen_pos(pane.layout, pane.sel.active, pane.scroll_y, 1);
    // The position counts from the top of the view, so a caret scrolled out above or below it
    // gives no point.
    if (!pos.valid || pos.y < 0 || pos.y >= static_cast<double>(pane.view_h))
        return std::nullopt;
    return SDL_Point{pane.view_x + static_cast<int>(pos.x), pane.view_y + static_cast<int>(pos.y)};
}

/// Joins the two carets while they are in the same block, and answers where it drew.
std::optional<Rect> draw_caret_link(App& app)
{
    constexpr Rgba kColor{25, 90, 170, 160};
    constexpr int kEndReach = 3;
    const Pane& left = app.panes[kMainView];
    const Pane& right = app.panes[kSplitView];
    // Two panes without a caret would otherwise count as being in the same block. Node ids can be
    // compared because the caller asks for the link only where both tiles share a document.
    if (left.sel.active.node == kNoNode || left.sel.active.node != right.sel.active.node)
        return std::nullopt;
    const std::optional<SDL_Point> from = caret_in_window(left);
    const std::optional<SDL_Point> to = caret_in_window(right);
    if (!from || !to)
        return std::nullopt;
    SDL_Renderer* sdl = app.sdl_renderer;
    // SDL ignores the alpha of lines unless blending is on.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, kColor.r, kColor.g, kColor.b, kColor.a);
    // SDL's lines are one pixel thick, so a second one a row lower thickens the link.
    for (int row : {0, 1})
        SDL_RenderLine(sdl, static_cast<double>(from->x), static_cast<double>(from->y + row),
                       static_cast<double>(to->x), static_cast<double>(to->y + row));
    for (const SDL_Point& end : {*from, *to})
        paint(sdl, {end.x - kEndReach, end.y - kEndReach, 2 * kEndReach + 1, 2 * kEndReach + 1}, kColor);
    // The end squares reach 3 pixels beyond the carets, and the margin below covers them with one
    // to spare.
    const Rect ends = around({from->x, from->y, 1, 1}, {to->x, to->y, 1, 1});
    // A line's pixels may fall a pixel either side of its ends, as the renderer rounds them.
    return ends.grown(kEndReach + 1, kEndReach + 1);
}

}  // namespace

void draw_split_chrome(App& app)
{
    // Drawing in the gutter must not be cut by a clip left from elsewhere. It is cleared even when
    // there is no split.
    clear_clip(app.sdl_renderer);
    if (!app.split)
        return;
    WindowCopies& copies = app.window_copies;
    // Nothing is hot while the divider is dragged, or while a floating window or the interface
    // covers the pointer.
    const GutterPart hot =
        !app.divider_drag && canvas_hover(app, nullptr)
            ? gutter_part_at(app, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y))
            : GutterPart::None;
    draw_divider(app, hot == GutterPart::Divider);
    note_drawn(copies, tile_divider_rect(app));
    // The track, its lanes and the frames on them lie within it.
    if (const Rect track = tile_diff_track_rect(app); track.w >= 2 && track.h >= 2) {
        draw_track_and_lanes(app, track);
        // The frames come after the track, whose face would cover them.
        draw_view_frame(app, track, kMainView);
        draw_view_frame(app, track, kSplitView);
        note_drawn(copies, track);
    }
    note_drawn(copies, draw_mode_button(app, hot == GutterPart::ModeButton));
    if (app.tile_axis == TileAxis::Columns && shared_doc(app))
        if (const std::optional<Rect> link = draw_caret_link(app))
            note_drawn(copies, *link);
}

void draw_dock_preview(App& app)
{
    constexpr double kTabStripHeight = 29;
    // Indexed by the value of the dock zone, so the order and number of labels must follow those
    // of Dock.
    constexpr std::string_view kZoneLabels[] = {"",         "Dock left",   "Dock right",
                                                "Dock top", "Dock bottom", "Maximize"};
    SDL_Renderer* sdl = app.sdl_renderer;
    if (app.tab_drop) {
        const auto height = static_cast<int>(kTabStripHeight * app.ui_scale);
        // The strip ends where the top chrome does. Its height is cut to whole pixels: at a scale
        // of 1.5, 43.5 becomes 43.
        const Rect strip{0, static_cast<int>(app.chrome_top_h) - height, app.window_w, height};
        paint(sdl, strip, kPreviewBlue.with_alpha(90));
        paint_outline(sdl, strip, kPreviewBlue.with_alpha(200));
    }
    // A floating zone becomes an empty rectangle, which the check below turns away together with
    // zones that have no room. The tab strip above is drawn regardless.
    const Rect zone = app.dock_zone == Dock::Floating ? Rect{} : dock_rect(app, app.dock_zone);
    if (zone.w <= 0 || zone.h <= 0)
        return;
    paint(sdl, zone, kPreviewBlue.with_alpha(70));
    paint_outline(sdl, zone, kPreviewBlue.with_alpha(180));
    draw_centered(app, zone, zone.y + zone.h / 2, kZoneLabels[static_cast<std::size_t>(app.dock_zone)],
                  {30, 60, 120});
}

bool canvas_hover(App& app, const FloatWindow* window)
{
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    const FloatWindow* on_top = float_at(app, x, y);
    // With null, any floating window under the pointer makes this false; with a window, only a
    // different one on top does. The interface is asked last, with the layer found at that point,
    // and can still claim the pointer.
    return !app.pointer_outside && (!on_top || on_top == window) &&
           !app.ui->captures_point(app.pointer_x, app.pointer_y, float_layer_at(app, x, y));
}

}  // namespace quorvel::app

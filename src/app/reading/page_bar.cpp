/*
 * Draws and runs the controls of a paged view: the bar below it with buttons, labels and a track,
 * the strips at its sides that turn pages, and the lines between page columns. Drawing, presses,
 * drags and help take the bar's layout from one calculation, so what is hit matches what is shown.
 * A press on the track stores the view in app.page_drag, moves then follow it, and the release
 * clears it. What is drawn over a view's picture is reported to app.window_copies, while the bar
 * itself is repainted for a tile only when its look changed or the window needs its rows again.
 */
#include "app/reading/page_bar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>

#include "app/drawing/overlay_canvas.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/views/pane.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

/// Below this much room between the labels the track would be too short to aim at.
constexpr int kMinTrack = 90;
// Taken off the track's width when the marker is placed, so that at the last spread it ends flush
// with the track's right end.
constexpr int kMarkerWidth = 10;
// Added to the measured width of a label; the text starts 4 pixels in, which leaves 6 behind it.
constexpr int kLabelPadding = 10;

std::string page_label_text(const PageStatus& status)
{
    const std::string of = " of " + std::to_string(status.page_count);
    if (status.first_page == status.last_page)
        return "Page " + std::to_string(status.first_page) + of;
    return "Pages " + std::to_string(status.first_page) + "\u2013" + std::to_string(status.last_page) + of;
}

std::string loc_label_text(const PageStatus& status)
{
    return "Loc " + std::to_string(status.location) + " of " + std::to_string(status.location_count) +
           " \u00b7 " + std::to_string(status.percent) + "%";
}

// Labels that do not fit keep a width of 0, which draw_labels takes as not to be drawn. The
// location label is given up first, then the page label, and the track takes over the room they
// leave.
BarGeom bar_geom(App& app, const Pane& pane)
{
    const int h = page_bar_h(app);
    const int button_w = h + 8;
    BarGeom geom;
    geom.bar = page_bar_rect(app, pane);
    geom.prev_button = {geom.bar.x + 2, geom.bar.y + 2, button_w, h - 3};
    geom.next_button = {geom.bar.right() - button_w - 2, geom.bar.y + 2, button_w, h - 3};

    const int left = geom.bar.x + button_w + 8;
    const int right = geom.bar.right() - button_w - 8;
    const int room = right - left;
    const PageStatus status = page_status(pane);
    const int page_w = app.ui_font.measure(page_label_text(status)) + kLabelPadding;
    const int loc_w = app.ui_font.measure(loc_label_text(status)) + kLabelPadding;
    int track_x = left;
    int track_w = room;
    geom.page_label = {left, geom.bar.y, 0, h};
    geom.loc_label = {right, geom.bar.y, 0, h};
    // With a room of 320, a page label of 110 and a location label of 120 leave exactly 90, so
    // both stay. One pixel more on the location label drops it, and the track becomes 210 wide.
    if (room - page_w - loc_w >= kMinTrack) {
        geom.page_label.w = page_w;
        geom.loc_label = {right - loc_w, geom.bar.y, loc_w, h};
        track_x = left + page_w;
        track_w = room - page_w - loc_w;
    } else if (room - page_w >= kMinTrack) {
        geom.page_label.w = page_w;
        track_x = left + page_w;
        track_w = room - page_w;
    }
    // In a very narrow view the room can be zero or negative, so the width is held to at least 1.
    geom.track = {track_x, geom.bar.y + 4, std::max(1, track_w), h - 8};
    return geom;
}

/// How wide the zones at the view's sides are that turn the pages.
int edge_width(const App& app, const Pane& pane)
{
    const auto scaled = [&app](double px) { return static_cast<int>(px * app.ui_scale); };
    // A twentieth of the view's width, held between 28 and 72 scaled pixels: at a scale of 1, a
    // view of 400 gets 28, one of 1000 gets 50 and one of 2000 gets 72.
    return std::min(scaled(72), std::max(scaled(28), pane.view_w / 20));
}

Rect left_edge(const App& app, const Pane& pane)
{
    return {pane.view_x, pane.view_y, edge_width(app, pane), pane.view_h};
}

Rect right_edge(const App& app, const Pane& pane)
{
    const int width = edge_width(app, pane);
    return {pane.view_x + pane.view_w - width, pane.view_y, width, pane.view_h};
}

bool can_go_back(const Pane& pane)
{
    return nearest_spread(pane) != 0;
}

// Adding on the left rather than subtracting from the unsigned count keeps this false for a count
// of 0, where count - 1 would wrap round.
bool can_go_on(const Pane& pane)
{
    return nearest_spread(pane) + 1 < spread_count(pane);
}

// Turns a pointer position into the nearest spread. With 11 spreads and a track 200 wide, a
// pointer 72 pixels in gives a share of 0.36, then 3.6, and so spread 4. Clamping the share lets a
// drag run past either end of the track and stay on the first or last spread.
void apply_drag(App& app, Pane& pane, const BarGeom& geom, int x)
{
    const double share = std::clamp(
        static_cast<double>(x - geom.track.x) / static_cast<double>(std::max(1, geom.track.w)), 0.0, 1.0);
    const unsigned last = std::max(spread_count(pane), 1u) - 1;
    const auto target = static_cast<unsigned>(std::lroundf(share * static_cast<double>(last)));
    // lroundf works in float, which can round a very large index up past the last spread.
    page_goto_spread(app, pane, std::min(target, last));
}

SDL_Rect sdl_rect(const Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

/// The lines between the columns of pages: a pixel wide, as tall as the view but for its margins.
std::vector<Rect> gutter_lines(const App& app, const Pane& pane)
{
    std::vector<Rect> lines;
    const int margin = static_cast<int>(std::max(8.0, app.layout.settings.margin_y));
    // Starts at 1 because a line stands before each column but the first; a single column gives no
    // lines.
    for (int i = 1; i < pane.pages.spread_columns; ++i) {
        const int x =
            pane.view_x + static_cast<int>(std::lroundf(static_cast<double>(i) * pane.pages.column_pitch));
        // The extra pixel makes the last row drawn the one at the view's height less the margin: a
        // height of 600 and a margin of 20 give rows 20 to 580.
        lines.push_back({x, pane.view_y + margin, 1, pane.view_h - 2 * margin + 1});
    }
    return lines;
}

/// Draws the lines between the pages over the parts of the view that its picture was copied into this
/// frame, where the window keeps what the frame before drew over the rest: they are seen through, and one
/// drawn twice over the same pixels would darken them.
void draw_gutters(App& app, int view, const Pane& pane)
{
    const std::vector<Rect> lines = gutter_lines(app, pane);
    if (lines.empty())
        return;
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect whole{pane.view_x, pane.view_y, pane.view_w, pane.view_h};
    // Without a list the whole view is drawn over, as for views from kTileCount on; an empty list
    // means that nothing was copied, and no line is drawn.
    const std::optional<std::vector<Rect>> copied =
        view < kTileCount ? parts_copied(app.window_copies, view, whole) : std::nullopt;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const Rgba color = theme::palette().shadow;
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, 110);
    for (const Rect& line : lines) {
        for (const Rect& part : copied ? *copied : std::vector<Rect>{whole}) {
            const SDL_Rect along = sdl_rect(line);
            const SDL_Rect into = sdl_rect(part);
            SDL_Rect clip{};
            if (!SDL_GetRectIntersection(&along, &into, &clip))
                continue;
            // The line is always issued at full length, and the clip confines it to the copied
            // part, so pixels kept from the frame before are not blended again.
            SDL_SetRenderClipRect(sdl, &clip);
            SDL_RenderLine(sdl, static_cast<double>(line.x), static_cast<double>(line.y),
                           static_cast<double>(line.x), static_cast<double>(line.bottom() - 1));
            const Rect drawn{clip.x, clip.y, clip.w, clip.h};
            if (copied)
                note_drawn_with_tile(app.window_copies, view, drawn);
            else
                note_drawn(app.window_copies, drawn);
        }
    }
    // The last part's clip would otherwise cut off the edge hints and the bar drawn next.
    clear_clip(sdl);
}

// Marks an edge only while the pointer is in it and a page can be turned that way.
void draw_edge_hints(App& app, const Pane& pane)
{
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    const auto hint = [&app](const Rect& zone, bool right) {
        theme::fill(app.sdl_renderer, {zone.x, zone.y, zone.w, zone.h}, theme::palette().accent, 34);
        arrow_glyph(app.sdl_renderer, zone, right, theme::palette().accent_dark, 220);
    };
    if (const Rect zone = left_edge(app, pane); zone.contains(x, y) && can_go_back(pane)) {
        hint(zone, false);
        note_drawn(app.window_copies, zone);
    }
    if (const Rect zone = right_edge(app, pane); zone.contains(x, y) && can_go_on(pane)) {
        hint(zone, true);
        note_drawn(app.window_copies, zone);
    }
}

void draw_button(App& app, const Rect& rect, bool right, bool enabled, bool hot)
{
    theme::draw_button_face(app.sdl_renderer, sdl_rect(rect), false, hot);
    const theme::Palette& palette = theme::palette();
    arrow_glyph(app.sdl_renderer, rect, right, enabled ? palette.text : palette.shadow, Rgba::kOpaque);
}

void draw_labels(App& app, const PageBarLook& look)
{
    const Font& font = app.ui_font;
    // Centres the text's height in the bar: a bar of 24 with a font 16 high and an ascender of 12
    // puts the baseline 16 below the bar's top.
    const auto baseline =
        static_cast<double>(look.geom.bar.y + font.ascender() + (look.geom.bar.h - font.height()) / 2);
    if (look.geom.page_label.w > 0)
        app.renderer.draw_text(font, static_cast<double>(look.geom.page_label.x + 4), baseline,
                               look.page_text, theme::palette().text);
    if (look.geom.loc_label.w > 0)
        app.renderer.draw_text(font, static_cast<double>(look.geom.loc_label.x + 4), baseline, look.loc_text,
                               theme::palette().text_dim);
}

void draw_track(App& app, const PageBarLook& look)
{
    const Rect& track = look.geom.track;
    const SDL_Rect groove{track.x, track.y + track.h / 2 - 3, track.w, 6};
    theme::fill(app.sdl_renderer, groove, theme::palette().face_dark);
    theme::bevel(app.sdl_renderer, groove, theme::Bevel::Sunken);
    // Fills the groove inside its bevel up to the marker, which is drawn afterwards and covers the
    // end of the fill.
    theme::fill(app.sdl_renderer, {groove.x + 1, groove.y + 1, std::max(0, look.marker_x - groove.x), 4},
                theme::palette().accent);
    theme::draw_button_face(app.sdl_renderer, {look.marker_x, track.y, kMarkerWidth, track.h}, look.dragged,
                            false);
}

// Gathers what the bar's painting depends on, so that draw_bar can tell by comparison whether to
// repaint. Anything new that changes how the bar looks belongs in here too, or a tile may go on
// showing the old picture.
PageBarLook bar_look(App& app, int view, const Pane& pane)
{
    const BarGeom geom = bar_geom(app, pane);
    const PageStatus status = page_status(pane);
    const auto hot = [&app](const Rect& rect) {
        return rect.contains(static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
    };
    const unsigned count = spread_count(pane);
    // A single spread would divide by zero, so it puts the marker at the start. Spread 5 of 11,
    // counted from 0, gives 0.5, and on a track 210 wide the marker sits 100 pixels in.
    const double share =
        count > 1 ? static_cast<double>(nearest_spread(pane)) / static_cast<double>(count - 1) : 0.0;
    PageBarLook look{
        .geom = geom,
        .page_text = page_label_text(status),
        .loc_text = loc_label_text(status),
        .back = can_go_back(pane),
        .on = can_go_on(pane),
        .marker_x = geom.track.x + static_cast<int>(share * static_cast<double>(geom.track.w - kMarkerWidth)),
        .dragged = app.page_drag == view,
    };
    // A disabled button never counts as hot, so the pointer passing over it causes no repaint.
    look.back_hot = look.back && hot(geom.prev_button);
    look.on_hot = look.on && hot(geom.next_button);
    return look;
}

/// Draws the bar below a view where the window does not show it as it is already, as after a frame in which
/// neither it nor anything over it changed; a document window's in every frame.
void draw_bar(App& app, int view, Pane& pane)
{
    PageBarLook look = bar_look(app, view, pane);
    const theme::Palette& palette = theme::palette();
    // The line over the bar lies on the view's last row, over which the view's picture is copied.
    theme::hline(app.sdl_renderer, look.geom.bar.x, look.geom.bar.right() - 1, look.geom.bar.y - 1,
                 palette.shadow);
    note_drawn(app.window_copies, {look.geom.bar.x, look.geom.bar.y - 1, look.geom.bar.w, 1});
    PageBarPicture& picture = pane.pages.bar;
    // Number 0 stands for a bar not yet pictured. An unchanged look keeps its number, by which the
    // window's copies know the picture; a changed one must get a new number.
    if (picture.number == 0 || !(look == picture.look)) {
        picture.look = std::move(look);
        picture.number = new_picture_number();
    }
    if (view < kTileCount &&
        picture_rows_to_copy(app.window_copies, picture.number, picture.look.geom.bar).empty())
        return;
    // The local look may have been moved from above, so only the stored one may be read from here
    // on.
    const PageBarLook& shown = picture.look;
    theme::fill(app.sdl_renderer, sdl_rect(shown.geom.bar), palette.face);
    theme::hline(app.sdl_renderer, shown.geom.bar.x, shown.geom.bar.right() - 1, shown.geom.bar.y,
                 palette.light);
    draw_button(app, shown.geom.prev_button, false, shown.back, shown.back_hot);
    draw_button(app, shown.geom.next_button, true, shown.on, shown.on_hot);
    draw_labels(app, shown);
    draw_track(app, shown);
}

}  // namespace

void draw_page_chrome(App& app, int view)
{
    Pane& pane = app.panes[view];
    if (!pane.paged_live)
        return;
    // The bar lies below the view, so a clip left at the view's rectangle, as
    // draw_footnote_overlay leaves it, would hide it.
    clear_clip(app.sdl_renderer);
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_BLEND);
    draw_gutters(app, view, pane);
    draw_edge_hints(app, pane);
    draw_bar(app, view, pane);
    // A document window's picture is copied whole in every frame, and all that lies over it with it.
    if (view >= kTileCount)
        note_drawn(app.window_copies, page_chrome_reach(app, pane));
}

// Reports both the old and the new places of the lines when they differ. A view that is no longer
// paged gets an empty list, so its former lines are still reported once.
void note_gutters_moved(App& app, int view)
{
    Pane& pane = app.panes[view];
    std::vector<Rect> lines = pane.paged_live ? gutter_lines(app, pane) : std::vector<Rect>{};
    if (lines == pane.raster.gutters)
        return;
    for (const Rect& line : pane.raster.gutters)
        note_drawn(app.window_copies, line);
    for (const Rect& line : lines)
        note_drawn(app.window_copies, line);
    pane.raster.gutters = std::move(lines);
}

Rect page_bar_rect(const App& app, const Pane& pane)
{
    return {pane.view_x, pane.view_y + pane.view_h, pane.view_w, page_bar_h(app)};
}

Rect page_chrome_reach(const App& app, const Pane& pane)
{
    return {pane.view_x, pane.view_y, pane.view_w, pane.view_h + page_bar_h(app)};
}

// In a tile, a point covered by floating chrome does not count, and the search goes on through the
// remaining views.
int page_view_at(App& app, int x, int y)
{
    for (int view : live_views(app)) {
        const Pane& pane = app.panes[view];
        if (!pane.paged_live)
            continue;
        if (!page_chrome_reach(app, pane).contains(x, y))
            continue;
        if (view >= kTileCount || !over_float_chrome(app, x, y))
            return view;
    }
    return kNoView;
}

// Returns whether the press was used. The buttons and the track are tried before the bar as a
// whole, which takes any press left on it, such as one on a label, without acting.
bool page_pointer_down(App& app, int view, int x, int y)
{
    Pane& pane = app.panes[view];
    if (!pane.paged_live)
        return false;
    const BarGeom geom = bar_geom(app, pane);
    if (geom.prev_button.contains(x, y)) {
        page_turn(app, pane, -1);
        return true;
    }
    if (geom.next_button.contains(x, y)) {
        page_turn(app, pane, 1);
        return true;
    }
    if (geom.track.contains(x, y)) {
        app.page_drag = view;
        apply_drag(app, pane, geom, x);
        return true;
    }
    if (geom.bar.contains(x, y))
        return true;
    if (left_edge(app, pane).contains(x, y)) {
        page_turn(app, pane, -1);
        return true;
    }
    if (right_edge(app, pane).contains(x, y)) {
        page_turn(app, pane, 1);
        return true;
    }
    return false;
}

// The height of the pointer is ignored, so a drag goes on when it leaves the bar. The layout is
// worked out anew on each move, since the label's width, and with it the track, can change with
// the page numbers.
bool page_pointer_drag(App& app, int x, int)
{
    // The sign is tested first, so that a negative value never reaches the lookup of the view or
    // the pane.
    if (app.page_drag < 0 || !view_live(app, app.page_drag))
        return false;
    Pane& pane = app.panes[app.page_drag];
    if (!pane.paged_live)
        return false;
    apply_drag(app, pane, bar_geom(app, pane), x);
    return true;
}

// Harmless when no drag is under way. After a drag, the marker's pressed look no longer matches
// the stored one, which brings the repaint.
void page_pointer_up(App& app)
{
    app.page_drag = kNoView;
}

// Returns a string literal that the caller need not free, or null where the point is on neither
// the bar nor an edge. An edge has its key even when no page is left to turn to.
const char* page_help_key(App& app, int view, int x, int y)
{
    const Pane& pane = app.panes[view];
    if (!pane.paged_live)
        return nullptr;
    if (bar_geom(app, pane).bar.contains(x, y))
        return "@page-bar";
    if (left_edge(app, pane).contains(x, y) || right_edge(app, pane).contains(x, y))
        return "@page-edge";
    return nullptr;
}

}  // namespace quorvel::app

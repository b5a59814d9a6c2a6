/*
 * Draws the history panel and converts between points, lines and scroll positions. On each frame
 * draw_history_panel() first brings the rows up to date and loads a further page if the end is
 * near, then settles the scroll position and the hovered line, and last lets a HistoryPainter draw
 * the visible lines. Each line, heading or row, has the same height from history_row_height(),
 * which drawing, hit testing and the scroll range all depend on. The hovered line is left in the
 * panel state for others to read.
 */
#include "app/history/history_panel_view.h"

#include <algorithm>
#include <cmath>

#include <SDL3/SDL.h>

#include "app/history/history_panel_model.h"
#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

using theme::kPalette;

constexpr int kTextMargin = 16;
constexpr int kTagGap = 12;
// A tag is dropped when it would leave the title this many pixels or fewer.
constexpr int kLeastTitleWidth = 80;
// The next page is loaded once fewer than this many rows' height remains below the view.
constexpr int kRowsBeforePaging = 4;

std::string row_tag(const HistoryPanel& panel, const TrailEntry& entry)
{
    // The kind is that of the oldest visit, which tells how the run began. Three visits that began
    // with a typed address give "typed ×3".
    std::string tag(visit_kind_word(panel.visits[entry.last()].kind));
    if (entry.count > 1)
        append_separated(tag, " ", "×" + std::to_string(entry.count));
    return tag;
}

std::string_view empty_notice(const HistoryPanel& panel)
{
    // The filter is tested first, since it can be what empties a list that would otherwise have
    // rows.
    if (!panel.loaded_filter.empty())
        return "No matching visits";
    if (panel.this_tab)
        return "No visits in this tab";
    return panel.from_log ? "No visits recorded yet" : "No pages visited this session";
}

/// One frame's drawing of the panel's client area.
class HistoryPainter {
public:
    // The members are initialized in the order of their declaration, and the later ones use the
    // earlier. With a font height of 18 the lane step is 12; an area 300 wide then allows 120 / 12
    // = 10 lanes, cut to the `lane_width` in use. That is at least 1 after a rebuild, as the clamp
    // requires.
    HistoryPainter(App& app, Rect area, bool focused)
        : app_(app), panel_(app.history_panel), area_(area), focused_(focused),
          row_h_(history_row_height(app)), lane_step_(std::max(10, 2 * app.ui_font.height() / 3)),
          lanes_(std::clamp(area.w * 2 / 5 / lane_step_, 1, panel_.lane_width)),
          time_x_(area.x + 12 + lane_step_ * lanes_)
    {
    }

    void draw(int scroll)
    {
        top_ = area_.y + 4;
        if (panel_.lines.empty())
            draw_text(area_.x + 8, area_.right(), empty_notice(panel_), kPalette.text_dim);
        for (int line = scroll / row_h_; line < std::ssize(panel_.lines); ++line) {
            top_ = area_.y - scroll + line * row_h_;
            if (top_ >= area_.bottom())
                break;
            if (const TrailEntry* const entry = entry_on_line(panel_, line))
                draw_row(line, *entry);
            else
                draw_heading(panel_.lines[line]);
        }
    }

private:
    int lane_x(int lane) const
    {
        // Lanes beyond the last that fits share its column: with three shown, lane 5 is placed at
        // index 2.
        return area_.x + 6 + lane_step_ / 2 + std::min(lane, lanes_ - 1) * lane_step_;
    }

    void draw_text(int x, int limit, std::string_view text, theme::Rgb color) const
    {
        draw_text_in(app_, {x, top_, limit - x, row_h_}, app_.ui_font, text, color);
    }

    void draw_lane(int lane, int y1, int x2, int y2) const
    {
        // Two lines side by side make the stroke two pixels wide.
        for (const int dx : {0, 1})
            theme::line(app_.sdl_renderer, lane_x(lane) + dx, y1, x2 + dx, y2, theme::lane_color(lane));
    }

    void draw_passing(const std::vector<int>& lanes) const
    {
        for (const int lane : lanes)
            if (lane < lanes_)
                draw_lane(lane, top_, lane_x(lane), top_ + row_h_);
    }

    void draw_disc(int x, int y, int radius_squared, theme::Rgb color) const
    {
        // Taking the square of the radius permits sizes between whole pixels. For 20 the disc
        // reaches 4 rows up and down, and its outermost rows still extend 2 pixels to each side,
        // where 16 would leave a single pixel there.
        const auto root = [](int square) { return static_cast<int>(std::sqrt(square)); };
        for (int dy = -root(radius_squared); dy <= root(radius_squared); ++dy) {
            const int half = root(radius_squared - dy * dy);
            theme::hline(app_.sdl_renderer, x - half, x + half, y + dy, color);
        }
    }

    void draw_node(const LaneRow& row) const
    {
        const int x = lane_x(row.lane);
        const int y = top_ + row_h_ / 2;
        // The lanes come first so that the disc covers their ends.
        draw_passing(row.passing);
        if (row.joins)
            draw_lane(row.lane, top_, x, y);
        for (const int lane : row.merging)
            if (lane < lanes_)
                draw_lane(lane, top_, x, y);
        if (row.continues)
            draw_lane(row.lane, y, x, top_ + row_h_);
        draw_disc(x, y, 20, theme::lane_color(row.lane));
        // A logged entry whose lane does not go on below gets a light centre and looks like a
        // ring. Session rows stay solid.
        if (panel_.from_log && !row.continues)
            draw_disc(x, y, 6, kPalette.light);
    }

    void draw_heading(const HistoryLine& heading) const
    {
        // The lanes that leave the row above are drawn through the heading, or each day would
        // break the lines. The first heading has no row above it.
        if (heading.lane_row >= 0)
            draw_passing(lanes_below(panel_.lanes[heading.lane_row]));
        draw_text(time_x_, area_.right() - kTextMargin, heading.text, kPalette.text_dim);
    }

    bool shown_in_a_view(const TrailEntry& entry) const
    {
        // Session rows have no visit ids to compare. An entry counts as open if any visit of its
        // run is the current one of a live view.
        return panel_.from_log && std::ranges::any_of(live_views(app_), [&](int view) {
                   const auto first = panel_.visits.begin() + entry.first;
                   const auto end = first + entry.count;
                   return std::ranges::find(first, end, view_nav(app_, view).current_visit(),
                                            &VisitRecord::id) != end;
               });
    }

    void draw_row(int line, const TrailEntry& entry) const
    {
        const bool open = shown_in_a_view(entry);
        const SDL_Rect band = {area_.x + 1, top_, area_.w - 2, row_h_};
        // Selection and open pages take precedence over hovering. The accent colour needs both the
        // selection and window focus; an open page alone gets the dark face.
        if (line == panel_.selected || open)
            theme::fill(app_.sdl_renderer, band,
                        line == panel_.selected && focused_ ? kPalette.accent_light : kPalette.face_dark);
        else if (line == panel_.hovered)
            theme::fill(app_.sdl_renderer, band, kPalette.face_light);
        // Lanes are indexed by entry, not by line, because headings have none.
        draw_node(panel_.lanes[panel_.lines[line].entry]);

        // The time column is reserved for all logged rows, even one without a time, so that the
        // titles line up.
        const int title_x = time_x_ + (panel_.from_log ? 10 + app_.ui_font.measure("00:00") : 0);
        if (const std::int64_t ms = panel_.visits[entry.first].started_ms; ms > 0)
            draw_text(time_x_, title_x, format_local_time(ms / 1000, "%H:%M"), kPalette.text_dim);

        int limit = area_.right() - kTextMargin;
        const std::string tag = row_tag(panel_, entry);
        // With the right edge at 300, the title at 100 and `tag_w` 42, 142 pixels remain for the
        // title, so the tag is drawn at 254 and the title ends at 242.
        if (const int tag_w = app_.ui_font.measure(tag) + kTagGap;
            !tag.empty() && limit - title_x - tag_w > kLeastTitleWidth) {
            draw_text(area_.right() - 4 - tag_w, area_.right(), tag, kPalette.text_dim);
            limit -= tag_w;
        }
        draw_text(title_x, limit, entry_label(panel_, entry), open ? kPalette.accent_dark : kPalette.text);
    }

    App& app_;
    const HistoryPanel& panel_;
    Rect area_;
    bool focused_;
    int row_h_;
    int lane_step_;
    int lanes_;
    int time_x_;
    int top_ = 0;  ///< Of the line being drawn.
};

/// False when the window is rolled up.
bool draw_frame(App& app, const FloatWindow& window)
{
    const std::string& filter = history_filter(app);
    const Rect button = title_button_rect(app, window, "This Tab");
    // The last argument is the width from the button's left edge to the shade zone, which the
    // button needs in the title bar.
    const bool unrolled =
        draw_floating_frame(app, window, filter.empty() ? "History" : "History — “" + filter + "”",
                            float_active(app, window), title_shade_zone(window).x - button.x);
    draw_title_button(app, window, button, "This Tab", app.history_panel.this_tab);
    return unrolled;
}

}  // namespace

int history_row_height(const App& app)
{
    // A font height of 14 gives 21, and one of 10 gives the minimum of 18.
    return std::max(18, app.ui_font.height() + 7);
}

int history_line_at(App& app, int x, int y)
{
    const FloatWindow& window = app.tool(WindowKind::History);
    const Rect area = float_client_rect(app, window);
    if (!area.contains(x, y))
        return -1;
    // The scroll is cut to a whole number just as it is for drawing, so that the line found is the
    // one seen there.
    const int line = (y - area.y + static_cast<int>(window.scroll)) / history_row_height(app);
    return line < std::ssize(app.history_panel.lines) ? line : -1;
}

float history_panel_max_scroll(App& app, const FloatWindow& window)
{
    // Twenty lines of 21 pixels make 428 with the margin; a client area 300 high then scrolls by
    // up to 128. A list that fits gives 0.
    const int height = static_cast<int>(app.history_panel.lines.size()) * history_row_height(app) + 8;
    return static_cast<float>(std::max(0, height - float_client_rect(app, window).h));
}

void draw_history_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::History);
    if (!window.open)
        return;
    grow_floating(app, window, 240, 140);
    refresh_history_panel(app);
    // At most one page is added per frame. With rows of 21 the threshold is 84 pixels, so a list
    // shorter than the window also keeps loading, frame by frame, until it is long enough or there
    // is no more.
    if (history_panel_max_scroll(app, window) - window.scroll <
        static_cast<float>(kRowsBeforePaging * history_row_height(app)))
        load_more_history(app);
    // Has to be computed again, as the page just loaded may have lengthened the list.
    const float max_scroll = history_panel_max_scroll(app, window);
    window.scroll = std::clamp(window.scroll, 0.0f, max_scroll);

    // Cleared before the early return, so that a rolled-up window leaves no row hovered.
    app.history_panel.hovered = -1;
    if (!draw_frame(app, window))
        return;
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    // The pointer counts only if this is the window found under it and the interface does not
    // claim the mouse.
    if (float_at(app, x, y) == &window && !app.ui->want_capture_mouse())
        app.history_panel.hovered = history_line_at(app, x, y);

    const Rect area = float_client_rect(app, window);
    const SDL_Rect clip = {area.x, area.y, area.w, area.h};
    SDL_SetRenderClipRect(app.sdl_renderer, &clip);
    HistoryPainter(app, area, float_active(app, window)).draw(static_cast<int>(window.scroll));
    // The clip must be lifted here, or it would also cut off the scrollbar and whatever is drawn
    // later.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
    draw_client_scrollbar(app, window, max_scroll);
}

}  // namespace quorvel::app

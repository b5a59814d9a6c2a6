/*
 * Draws two list panels, the document outline and the backlinks, as rows in floating windows. Both
 * fit the window and clamp its scroll offset first, then draw the frame and stop if it reports
 * that there is no content to show. Otherwise they clip to the list, draw the rows in sight and
 * finish with the scrollbar. Every row has the height outline_row_step, which is what lets the
 * first visible row be computed from the scroll offset instead of searched for.
 */
#include "app/windows/outline_and_backlinks_windows.h"

#include <string>

#include "app/drawing/overlay_canvas.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kTextMargin = 8;
constexpr int kRightMargin = 4;
constexpr int kScrollbarMargin = 16;
constexpr int kSmallMarkerWidth = 17;  ///< Up to this, the triangle keeps its size.
constexpr int kSmallTriangle = 4;

/// Calls `draw(index, rect)` for each row that can be seen in `area`.
template <typename Draw>
void for_visible_rows(const App& app, const Rect& area, float scroll, std::size_t count, Draw draw)
{
    const float step = outline_row_step(app);
    // Starts at the row that the top edge cuts through: with a step of 20 and a scroll of 50, that
    // is row 2, whose top lies 10 above the area. The offset must not be negative, as it becomes
    // an unsigned index; fit_list_window clamps it beforehand.
    for (auto index = static_cast<std::size_t>(scroll / step); index < count; ++index) {
        // Multiplies before rounding, so a fractional step does not add up to an error further
        // down the list.
        const int top = area.y + static_cast<int>(static_cast<float>(index) * step - scroll);
        if (top > area.bottom())
            return;
        draw(index, Rect{area.x, top, area.w, static_cast<int>(step)});
    }
}

void highlight_row(App& app, const Rect& row, bool active)
{
    theme::fill(app.sdl_renderer, sdl_rect(row),
                active ? theme::palette().accent : theme::palette().face_dark);
}

void draw_empty_notice(App& app, const Rect& area, std::string_view text)
{
    const Rect line{area.x + kTextMargin, area.y, area.w - kTextMargin,
                    static_cast<int>(outline_row_step(app))};
    draw_text_in(app, line, app.ui_font, text, theme::palette().text_dim);
}

/// Points right when folded, and down otherwise.
void draw_disclosure(App& app, const Rect& box, bool folded, Rgba color)
{
    // A box 17 wide gives 4 by either rule, so the size does not jump there; narrower boxes keep 4
    // where the division would shrink them, and one 21 wide gets 6.
    const int half = box.w <= kSmallMarkerWidth ? kSmallTriangle : 2 * box.w / 7;
    const int x = box.x + box.w / 2;
    const int y = box.y + box.h / 2;
    for (int reach = half; reach >= 0; --reach) {
        // Draws from the widest line to the tip, centred on the box: with half at 4, the lines lie
        // at offsets -2 to 2.
        const int along = half - reach - half / 2;
        if (folded)
            theme::vline(app.sdl_renderer, x + along, y - reach, y + reach, color);
        else
            theme::hline(app.sdl_renderer, x - reach, x + reach, y + along, color);
    }
}

void draw_outline_row(App& app, const OutlineEntry& entry, const Rect& row, bool lit)
{
    const theme::Palette& colors = theme::palette();
    const OutlineRowGeom geom = outline_row_geom(app, entry.level);
    // Entries without subsections get no triangle, but their text still starts at geom.text_x, so
    // labels of one level line up.
    if (entry.has_subsections)
        draw_disclosure(app, {row.x + geom.indent, row.y, geom.marker_w, row.h}, entry.folded,
                        lit ? colors.accent_light : colors.text_dim);

    // Falls back to the regular font while no bold one is loaded.
    const bool bold = (entry.top || entry.article) && app.ui_bold_font.loaded();
    const Rgba unlit = entry.folded ? colors.text_dim : colors.text;
    draw_text_in(app, {row.x + geom.text_x, row.y, row.w - geom.text_x - kRightMargin, row.h},
                 bold ? app.ui_bold_font : app.ui_font, entry.label, lit ? colors.light : unlit);
}

std::string outline_title(const App& app)
{
    const auto current = static_cast<std::size_t>(app.outline_sel);
    // A negative outline_sel turns into a huge index in the cast, so this one size test rejects it
    // as well as a selection past the end.
    if (focused_pane(app).focus_section && current < app.outline.size() &&
        !app.outline[current].label.empty())
        return "Outline — " + app.outline[current].label;
    return "Outline";
}

std::string backlink_text(const BacklinkEntry& entry)
{
    // A kind named "k" with rel "r" gives "k:r", two spaces and the context; without a rel the
    // colon goes too.
    return std::string(link_edge_kind_name(entry.kind)) + (entry.rel.empty() ? "" : ":" + entry.rel) + "  " +
           entry.context;
}

/// Keeps a list's window large enough and its scroll offset in range, and answers the largest offset.
float fit_list_window(App& app, FloatWindow& window)
{
    const WindowTraits& traits = window_traits(window.kind);
    // Grows the window first, so that the scroll offset is clamped against its final size.
    grow_floating(app, window, traits.min_w, traits.min_h);
    return clamp_window_scroll(app, window);
}

}  // namespace

void draw_outline_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Outline);
    const float max_scroll = fit_list_window(app, window);
    const bool active = float_active(app, window);
    const Rect button = outline_focus_rect(app, window);
    // The last argument is the width from the Focus button's left edge to the shade zone. The
    // backlinks panel has no such button and passes 0.
    const bool shown =
        draw_floating_frame(app, window, outline_title(app), active, title_shade_zone(window).x - button.x);
    // Drawn before the return below, so the button is there even when the content is not.
    draw_title_button(app, window, button, "Focus", focused_pane(app).focus_section);
    if (!shown)
        return;

    Rect area = float_client_rect(app, window);
    set_clip(app.sdl_renderer, area);
    // Set after the clip, so only the rows get narrower. They make way for the scrollbar only when
    // there is something to scroll.
    area.w -= max_scroll > 0 ? kScrollbarMargin : kRightMargin;
    // Needs no return: with no entries, the row loop below draws nothing.
    if (app.outline.empty())
        draw_empty_notice(app, area, "No headings in this document");
    for_visible_rows(app, area, window.scroll, app.outline.size(), [&](std::size_t index, const Rect& row) {
        const bool current = static_cast<int>(index) == app.outline_sel;
        if (current)
            highlight_row(app, {row.x + 1, row.y, row.w - 1, row.h}, active);
        draw_outline_row(app, app.outline[index], row, current && active);
    });
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

void draw_backlinks_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Backlinks);
    const float max_scroll = fit_list_window(app, window);
    const bool active = float_active(app, window);
    const std::string title = app.backlinks_target.empty() ? "Backlinks (no label under caret)"
                                                           : "Backlinks → #" + app.backlinks_target;
    if (!draw_floating_frame(app, window, title, active, 0))
        return;

    const Rect client = float_client_rect(app, window);
    // Measured across from the window's outer edges, not the client area: a window 300 wide gives
    // an area 284 wide that starts 8 in.
    const Rect area{window.geom.x + kTextMargin, client.y, window.geom.w - 2 * kTextMargin, client.h};
    set_clip(app.sdl_renderer, area);
    if (app.backlinks.empty())
        draw_empty_notice(app, area, "No links to this label");
    for_visible_rows(app, area, window.scroll, app.backlinks.size(), [&](std::size_t index, const Rect& row) {
        const bool current = static_cast<int>(index) == app.backlinks_sel;
        if (current)
            highlight_row(app, row.grown(-1, 0), active);
        // Leaves room for the scrollbar whether or not it is needed, so text does not shift when
        // the list grows. An area 284 wide leaves 256 for the text.
        const Rect line{row.x + kTextMargin, row.y, row.w - kTextMargin - kScrollbarMargin - kRightMargin,
                        row.h};
        draw_text_in(app, line, app.ui_font, backlink_text(app.backlinks[index]),
                     current && active ? theme::palette().light : theme::palette().text);
    });
    // The clip must end here, because the scrollbar lies outside the list's area.
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

}  // namespace quorvel::app

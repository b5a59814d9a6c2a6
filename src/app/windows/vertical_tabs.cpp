/*
 * Shows the open tabs as a tree of rows in a window and turns clicks on them into commands.
 * vertical_tab_rows flattens the tree into display order, and RowGrid converts between row numbers
 * and pixels for both drawing and clicking, so the two agree on where a row lies. A row refers to
 * its tab by position in app.tabs, which holds only until the tabs change; the rows are therefore
 * built anew for each draw and each click.
 */
#include "app/windows/vertical_tabs.h"

#include <algorithm>
#include <ranges>
#include <string>

#include "app/commands/command_dispatch.h"
#include "app/drawing/overlay_canvas.h"
#include "app/shell/app.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// At scale 1.
constexpr float kRowPadding = 8;
constexpr float kLabelMargin = 6;
constexpr float kIndent = 14;

constexpr std::string_view kCloseMark = "×";

int pixels(const App& app, float length)
{
    // Rounds down but never to 0: a length of 14 at scale 1.25 gives 17, and 6 at scale 0.1 gives
    // 1.
    return std::max(1, static_cast<int>(length * app.ui_scale));
}

/// The place of the nearest tab that a tab descends from; past the end for none.
std::size_t parent_tab(const App& app, BufferId id)
{
    // Ancestors that are not open as tabs are passed over, so a tab whose parent is closed hangs
    // under its grandparent. If the ancestor found also descends from this tab, the two form a
    // loop, and the tab counts as parentless; otherwise neither could be reached from the top and
    // both would be missing from the rows.
    for (const BufferId ancestor : buffer_ancestors(app, id))
        if (const auto found = std::ranges::find(app.tabs, ancestor); found != app.tabs.end())
            return descends_from(app, ancestor, id) ? app.tabs.size()
                                                    : static_cast<std::size_t>(found - app.tabs.begin());
    return app.tabs.size();
}

/// Where the rows lie, for clicks and for drawing alike.
struct RowGrid {
    RowGrid(App& app, const FloatWindow& window)
        : area(float_client_rect(app, window)), row_h(vertical_tab_height(app)),
          scroll(static_cast<int>(window.scroll))
    {
        // Ends the rows where the scrollbar begins, except in the left dock, where they take the
        // full client width.
        if (window.dock != Dock::Left)
            area.w = std::max(0, std::min(client_scrollbar_rect(app, window).x, area.right()) - area.x);
    }

    // Expects y inside the area, since a negative sum would not give a usable index, and may
    // answer a row past the last one. With rows 20 high and a scroll of 30, a point 15 below the
    // top gives 45 / 20, row 2.
    std::size_t index_at(int y) const { return static_cast<std::size_t>((y - area.y + scroll) / row_h); }
    Rect row(std::size_t index) const
    {
        return {area.x, area.y + static_cast<int>(index) * row_h - scroll, area.w, row_h};
    }
    Rect close_zone(std::size_t index) const
    {
        // As wide as the row is high, but at most a third of the row: 15 for a row 45 wide and 20
        // high.
        const int width = std::min(area.w / 3, row_h);
        return {area.right() - width, row(index).y, width, row_h};
    }

    Rect area;
    int row_h;
    int scroll;
};

void draw_row(App& app, const RowGrid& grid, std::size_t index, const TabRow& entry, bool may_hover)
{
    const theme::Palette& colors = theme::palette();
    const auto hovered = [&](const Rect& rect) {
        return may_hover && rect.contains(static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
    };
    const BufferId id = app.tabs[entry.tab];
    const Rect row = grid.row(index);
    const Rect close = grid.close_zone(index);
    // The tab shown in the last used tile keeps its colour even under the pointer.
    if (id == app.panes[app.last_tiled].buffer)
        theme::fill(app.sdl_renderer, sdl_rect(row), colors.accent_light);
    else if (hovered(row))
        theme::fill(app.sdl_renderer, sdl_rect(row), colors.face_light);

    const int margin = pixels(app, kLabelMargin);
    // Caps the indent so that deep tabs keep room for a label: in a row 200 wide with a close zone
    // of 20, it stops at 80, however deep the tab is.
    const int left =
        row.x + margin + std::min(entry.depth * pixels(app, kIndent), std::max(0, row.w / 2 - close.w));
    draw_text_in(app, {left, row.y, close.x - margin - left, row.h}, app.ui_font, buffer_tab_label(app, id),
                 colors.text);

    if (const int width = app.ui_font.measure(kCloseMark); width <= close.w)
        draw_text_in(app, {close.x + (close.w - width) / 2, row.y, width, row.h}, app.ui_font, kCloseMark,
                     hovered(close) ? colors.text : colors.text_dim);
}

}  // namespace

std::vector<TabRow> vertical_tab_rows(const App& app)
{
    // The last list holds the tabs without a parent.
    std::vector<std::vector<std::size_t>> children(app.tabs.size() + 1);
    for (std::size_t tab = 0; tab < app.tabs.size(); ++tab)
        children[parent_tab(app, app.tabs[tab])].push_back(tab);

    std::vector<TabRow> rows;
    std::vector<TabRow> waiting;
    const auto queue_children = [&](std::size_t parent, int depth) {
        // The list is used as a stack, so children go on in reverse to come off in tab order.
        for (const std::size_t child : std::views::reverse(children[parent]))
            waiting.push_back({child, depth});
    };
    queue_children(app.tabs.size(), 0);
    while (!waiting.empty()) {
        // Children are pushed above the siblings still waiting, so a whole subtree comes out
        // before the next sibling: if tab 1 is a child of tab 0, and tab 2 has no parent, the rows
        // are 0, 1, 2.
        rows.push_back(waiting.back());
        waiting.pop_back();
        queue_children(rows.back().tab, rows.back().depth + 1);
    }
    return rows;
}

int vertical_tab_height(const App& app)
{
    return pixels(app, kRowPadding) + app.ui_font.height();
}

void click_vertical_tabs(App& app, const FloatWindow& window, int x, int y)
{
    const RowGrid grid(app, window);
    // This also keeps points above the area away from index_at.
    if (rolled_up(window) || !grid.area.contains(x, y))
        return;
    const std::vector<TabRow> rows = vertical_tab_rows(app);
    const std::size_t index = grid.index_at(y);
    // Clicks below the last row do nothing. The close zone is part of its row, so it is tested
    // first, and the command gets the tab's position, not the row number.
    if (index < rows.size())
        execute_command(
            app, grid.close_zone(index).contains(x, y) ? UiCommand::CloseTab : UiCommand::SelectTabByIndex,
            std::to_string(rows[index].tab));
}

void draw_vertical_tabs(App& app)
{
    FloatWindow& window = app.tool(WindowKind::VerticalTabs);
    const Rect button = title_button_rect(app, window, "+");
    if (!draw_floating_frame(app, window, "Vertical Tabs", float_active(app, window),
                             title_shade_zone(window).x - button.x))
        return;
    draw_title_button(app, window, button, "+", false);

    // Must come before the grid, which copies the scroll offset when it is built.
    const float max_scroll = clamp_window_scroll(app, window);
    const RowGrid grid(app, window);
    if (grid.area.w <= 0 || grid.area.h <= 0)
        return;
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    // Rows light up only if no other window covers them at the pointer and the UI layer does not
    // want the mouse.
    const bool may_hover =
        grid.area.contains(x, y) && float_at(app, x, y) == &window && !app.ui->want_capture_mouse();

    const std::vector<TabRow> rows = vertical_tab_rows(app);
    // One past the row at the area's last pixel line: with a height of 100, rows 20 high and a
    // scroll of 30, that is row 6, so the end is 7 or the number of rows, if smaller.
    const std::size_t end = std::min(rows.size(), grid.index_at(grid.area.bottom() - 1) + 1);
    set_clip(app.sdl_renderer, grid.area);
    for (std::size_t index = grid.index_at(grid.area.y); index < end; ++index)
        draw_row(app, grid, index, rows[index], may_hover);
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

}  // namespace quorvel::app

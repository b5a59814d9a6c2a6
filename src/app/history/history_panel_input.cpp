/*
 * Turns clicks, keys and menu choices on the history panel into selecting, opening, removing and
 * filtering. The click and key handlers refresh the panel first, so that line numbers fit the
 * lines they are used on. Some lines hold no entry, and movement passes over them. The context
 * menu remembers a visit and an address instead of a line, and looks the line up again when a
 * choice is made.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <SDL3/SDL.h>

#include "app/commands/command_steps.h"
#include "app/history/history_panel_model.h"
#include "app/history/history_panel_view.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

int client_height(App& app)
{
    return float_client_rect(app, app.tool(WindowKind::History)).h;
}

void reveal_selection(App& app)
{
    const int row_h = history_row_height(app);
    const auto top = static_cast<float>(app.history_panel.selected * row_h);
    float& scroll = app.tool(WindowKind::History).scroll;
    // Scrolls no further than needed. With rows of 20, a height of 100 and row 10 selected, top is
    // 200: scroll 0 becomes 120, scroll 300 becomes 200, and 150 stays. With nothing selected (-1)
    // it goes to 0.
    scroll = std::max({0.0f, std::min(scroll, top), top + static_cast<float>(row_h - client_height(app))});
}

void remove_line(App& app, int line)
{
    if (remove_history_line(app, line))
        reveal_selection(app);
}

/// Moves over as many rows as there are, up to `rows`, and opens the one reached.
void move_selection(App& app, int rows, OpenRow how)
{
    HistoryPanel& panel = app.history_panel;
    const int count = static_cast<int>(panel.lines.size());
    const int step = rows < 0 ? -1 : 1;
    const int before = panel.selected;
    // Without a selection, moving down starts before the first line and moving up starts after the
    // last.
    int line = before >= 0 ? before : rows < 0 ? count : -1;
    for (line += step; rows != 0 && line >= 0 && line < count; line += step) {
        if (entry_on_line(panel, line)) {
            panel.selected = line;
            rows -= step;
        }
    }
    reveal_selection(app);
    // At the end of the list the selection stays put, and the page is not opened again.
    if (panel.selected != before)
        open_history_line(app, panel.selected, how);
}

bool movement_key(App& app, std::uint32_t key, OpenRow how)
{
    const HistoryPanel& panel = app.history_panel;
    // End loads all the rest before the lines are counted below. The loop relies on
    // `load_more_history` clearing `has_more` in the end.
    while (key == SDLK_END && panel.has_more)
        load_more_history(app);
    // One row less than fits, so a row of the old page stays in view: height 200 with rows of 20
    // moves 9. A very low panel still moves by 1.
    const int page = std::max(1, client_height(app) / history_row_height(app) - 1);
    const int all = static_cast<int>(panel.lines.size());
    // Home and End ask for as many rows as there are lines, which is never fewer than the entries,
    // so they reach the outermost one.
    const std::pair<std::uint32_t, int> moves[] = {{SDLK_UP, -1},        {SDLK_DOWN, 1},
                                                   {SDLK_PAGEUP, -page}, {SDLK_PAGEDOWN, page},
                                                   {SDLK_HOME, -all},    {SDLK_END, all}};
    for (const auto& [move_key, rows] : moves) {
        if (move_key == key) {
            move_selection(app, rows, how);
            return true;
        }
    }
    return false;
}

OpenRow way_with(bool shift)
{
    return shift ? OpenRow::Otherwise : OpenRow::AsUsual;
}

}  // namespace

void click_history_panel(App& app, FloatWindow& window, int y)
{
    refresh_history_panel(app);
    // Passes the panel's left edge as x, so the pointer's own x plays no part in which line is
    // hit.
    if (const int line = history_line_at(app, float_client_rect(app, window).x, y); line >= 0) {
        app.history_panel.selected = line;
        open_history_line(app, line, way_with((SDL_GetModState() & SDL_KMOD_SHIFT) != 0));
    }
}

bool right_click_history_panel(App& app, int x, int y)
{
    const FloatWindow& window = app.tool(WindowKind::History);
    if (!window.open || !float_client_rect(app, window).contains(x, y))
        return false;
    refresh_history_panel(app);
    HistoryPanel& panel = app.history_panel;
    // Cleared before the lookup, so a click on no entry does not leave the menu's last target
    // behind.
    panel.menu_visit = 0;
    panel.menu_address.clear();
    const int line = history_line_at(app, x, y);
    if (const TrailEntry* const entry = entry_on_line(panel, line)) {
        panel.selected = line;
        panel.menu_visit = panel.visits[entry->first].id;
        panel.menu_address = panel.visits[entry->first].address;
        app.ui->open_context_menu(PointMenu::History, static_cast<float>(x), static_cast<float>(y));
    }
    // The click is taken even where no entry lies under it and no menu opens.
    return true;
}

bool history_panel_key(App& app, std::uint32_t key, bool ctrl, bool shift)
{
    refresh_history_panel(app);
    HistoryPanel& panel = app.history_panel;
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        open_history_line(app, panel.selected, ctrl ? OpenRow::InNewTab : way_with(shift));
    } else if (key == SDLK_DELETE) {
        remove_line(app, panel.selected);
    } else if (key == SDLK_ESCAPE) {
        // With a filter set, Escape only clears it; the next press closes the panel.
        if (panel.filter.empty())
            close_window(app, app.tool(WindowKind::History));
        panel.filter.clear();
    } else if (key == (ctrl ? SDLK_F : SDLK_SLASH)) {
        open_prompt(app, PromptKind::HistoryFilter, panel.filter);
        // The slash key also types a character, which must not land in the prompt just opened.
        // Ctrl+F types none.
        app.swallow_text = !ctrl;
    } else {
        return movement_key(app, key, way_with(shift));
    }
    return true;
}

std::string history_menu_label(App& app)
{
    const HistoryPanel& panel = app.history_panel;
    if (panel.menu_address.empty())
        return {};
    const TrailEntry* const entry =
        entry_on_line(panel, line_of(panel, panel.menu_visit, panel.menu_address));
    // The entry may have left the list since the menu opened, and the address then serves as its
    // label.
    return entry ? entry_label(panel, *entry) : panel.menu_address;
}

void history_action(App& app, std::string_view action)
{
    HistoryPanel& panel = app.history_panel;
    // Taking the target out empties it, so a second action without a new right click does nothing.
    const VisitId visit = std::exchange(panel.menu_visit, 0);
    const std::string address = std::exchange(panel.menu_address, {});
    if (address.empty())
        return;
    // Handled before the line is looked up, so copying works even when the entry is no longer
    // listed.
    if (action == "copy")
        return copy_address(app, address);
    const int line = line_of(panel, visit, address);
    if (line < 0)
        return;
    panel.selected = line;
    if (action == "open" || action == "open-other")
        open_history_line(app, line, way_with(action == "open-other"));
    else if (action == "open-tab")
        open_history_line(app, line, OpenRow::InNewTab);
    else if (action == "remove")
        remove_line(app, line);
}

}  // namespace quorvel::app

/*
 * Routes keys to the tool windows and opens, closes and docks some of them. A window takes keys
 * while it is open and the key focus names it; its handler returns true for a key it used, and
 * false lets the next handler or the caller have it. Many handlers end in a shared refusal that
 * also hands the focus back to the document, so that typing goes on in the text. The toggles set
 * the focus and refresh the list before they choose a row in it.
 */
#include "app/input/tool_window_keys.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <SDL3/SDL_clipboard.h>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "app/history/history_panel_view.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/key_press.h"
#include "app/library/revision_panel.h"
#include "app/shell/app.h"
#include "app/shell/panel_documents.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "editing/selecting.h"

namespace quorvel::app {
namespace {

// Both conditions count, since the focus may still name a closed window: Escape in the backlinks
// or the outline closes the window without changing the focus.
bool has_keys(const App& app, WindowKind kind)
{
    return app.key_focus == window_traits(kind).focus && app.tool(kind).open;
}

/// Ends any drag of the window too, which would otherwise go on when it opens again.
void close_window(FloatWindow& window)
{
    window.open = false;
    window.moving = false;
    window.resize_edges = 0;
}

void close_and_release_keys(App& app, WindowKind kind)
{
    close_window(app.tool(kind));
    app.key_focus = KeyFocus::Document;
}

/// What a window answers for a key that it does not use.
bool decline(App& app, const KeyPress& press)
{
    // A modifier pressed alone keeps the focus, or holding Ctrl for a shortcut of the panel would
    // already lose it.
    if (press.plain() && !press.is_modifier())
        app.key_focus = KeyFocus::Document;
    return false;
}

/// The site map and the page panel, which are both trees of links.
struct TreePanel {
    WindowKind kind;
    void (*toggle)(App&);
    bool (*take_key)(App&, SDL_Keycode);
};

constexpr TreePanel kTreePanels[] = {
    {WindowKind::Sitemap, toggle_sitemap, sitemap_key},
    {WindowKind::Page, toggle_page_panel, page_key},
};

bool tree_panel_key(App& app, const KeyPress& press, const TreePanel& panel)
{
    const bool focused = has_keys(app, panel.kind);
    // The panel is known to be open here, so the toggle closes it. Escape is tested before the
    // plain keys and therefore works with modifiers held too.
    if (focused && press.key == SDLK_ESCAPE) {
        panel.toggle(app);
        return true;
    }
    return focused && press.plain() && (panel.take_key(app, press.key) || decline(app, press));
}

bool history_key(App& app, const KeyPress& press)
{
    // With Alt held the key is passed on without a refusal, so the history keeps the focus.
    return has_keys(app, WindowKind::History) && !press.held.alt &&
           (history_panel_key(app, press.key, press.held.ctrl, press.held.shift) || decline(app, press));
}

bool revisions_key(App& app, const KeyPress& press)
{
    const FloatWindow& window = app.tool(WindowKind::Revisions);
    // A shaded window counts as rolled up only when docked at a side; a floating or filling one
    // still gets its keys. A rolled up or hidden window passes the key on and leaves the focus
    // alone.
    const bool rolled_up = window.shaded && window.dock != Dock::Floating && window.dock != Dock::Fill;
    if (!has_keys(app, WindowKind::Revisions) || rolled_up || dock_hidden(app, window.dock))
        return false;
    return (press.held == Modifiers{} && revision_panel_key(app, press.key)) || decline(app, press);
}

bool style_window_key(App& app, const KeyPress& press, WindowKind kind)
{
    // Other keys pass through without a refusal, so the window keeps the focus until it is closed
    // or the focus is set elsewhere.
    const bool closes = has_keys(app, kind) && press.key == SDLK_ESCAPE;
    if (closes)
        close_and_release_keys(app, kind);
    return closes;
}

bool context_text_key(ContextPanel& context, const KeyPress& press)
{
    if (!context.has_doc || !context.image_src.empty() || !press.held.ctrl || press.held.alt)
        return false;
    if (press.key == SDLK_C || press.key == SDLK_INSERT) {
        const std::string text = selected_text(context.doc, context.selection);
        // An empty selection leaves the clipboard as it was, yet the key still counts as used, so
        // it does not go on to copy from somewhere else.
        if (!text.empty())
            SDL_SetClipboardText(text.c_str());
        return true;
    }
    if (press.is({SDLK_A, kShift}))
        select_all(context.doc, context.selection);
    else if (press.is({SDLK_A, 0, kRepeat}))
        expand_selection(context.doc, context.selection);
    // With Ctrl held and no Alt, A is used up even when neither selection call ran.
    return press.key == SDLK_A;
}

bool context_key(App& app, const KeyPress& press)
{
    if (!has_keys(app, WindowKind::Context))
        return false;
    if (press.key != SDLK_ESCAPE)
        return context_text_key(app.context, press);

    // Escape works in two steps: the first press drops a selection, the next one closes the
    // window.
    if (app.context.selection.empty()) {
        close_and_release_keys(app, WindowKind::Context);
        app.context.loading.clear();
    } else {
        app.context.selection = {};
    }
    return true;
}

void jump_to_selected_backlink(App& app)
{
    // The list may be empty or the row out of range, and then Enter does nothing.
    if (app.backlinks_sel < 0 || app.backlinks_sel >= std::ssize(app.backlinks))
        return;
    Pane& pane = focused_pane(app);
    pane.sel = selection_at({.node = app.backlinks[static_cast<std::size_t>(app.backlinks_sel)].node});
    scroll_caret_into_view(app, pane);
    reset_blink(app);
    app.key_focus = KeyFocus::Document;
}

bool backlinks_key(App& app, const KeyPress& press)
{
    switch (press.key) {
    case SDLK_ESCAPE: close_window(app.tool(WindowKind::Backlinks)); return true;
    case SDLK_RETURN: jump_to_selected_backlink(app); return true;
    case SDLK_UP: app.backlinks_sel = std::max(app.backlinks_sel - 1, 0); return true;
    case SDLK_DOWN:
        // With three rows the selection stops at 2, and in an empty list it stays at 0.
        if (app.backlinks_sel + 1 < std::ssize(app.backlinks))
            ++app.backlinks_sel;
        return true;
    default: return decline(app, press);
    }
}

void scroll_outline_to_selection(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Outline);
    const auto step = static_cast<float>(outline_row_step(app));
    const float top = static_cast<float>(app.outline_sel) * step;
    const float flush_with_bottom = top + step - static_cast<float>(outline_client_rect(app).h);
    // Moves no further than needed to show the whole row. With rows of 20, a client height of 100
    // and row 10, the scroll must lie from 120 to 200: 0 becomes 120, 150 stays, 300 becomes 200.
    // The inner minimum keeps the bounds in order when the window is lower than one row, as
    // std::clamp requires.
    window.scroll = std::clamp(window.scroll, std::min(top, flush_with_bottom), top);
    window.scroll = std::max(std::min(window.scroll, float_max_scroll(app, window)), 0.0f);
}

void select_outline_row(App& app, std::ptrdiff_t row)
{
    // Callers may pass a row past either end, such as -1 from Up on the first row or from End in
    // an empty outline. The current row is skipped too, so the document does not jump again.
    if (row < 0 || row >= std::ssize(app.outline) || row == app.outline_sel)
        return;
    app.outline_sel = static_cast<int>(row);
    scroll_outline_to_selection(app);
    jump_outline_sel(app);
}

void fold_selected_section(App& app, bool fold)
{
    if (app.outline_sel < 0 || app.outline_sel >= std::ssize(app.outline))
        return;
    const NodeId section = app.outline[static_cast<std::size_t>(app.outline_sel)].section;
    // Toggles only when the state differs, so a second Left does not unfold what the first one
    // folded.
    if (section != kNoNode && section_folded(app, section) != fold)
        toggle_section_fold(app, section);
}

// Must be kept in step with outline_key by hand. Home and End work there without being named here.
constexpr KeyHint kOutlineKeyHints[] = {
    {"\u2191/\u2193", "", {SDLK_UP, SDLK_DOWN}},
    {"\u2190/\u2192", "fold", {SDLK_LEFT, SDLK_RIGHT}},
    {"Enter", "jump", {SDLK_RETURN}},
    {"Esc", "close", {SDLK_ESCAPE}},
    {"typing", "returns to the text"},
};

bool outline_key(App& app, const KeyPress& press)
{
    if (press.key == SDLK_ESCAPE) {
        close_window(app.tool(WindowKind::Outline));
        return true;
    }
    switch (press.key) {
    case SDLK_RETURN:
        jump_outline_sel(app);
        app.key_focus = KeyFocus::Document;
        return true;
    case SDLK_HOME: select_outline_row(app, 0); return true;
    case SDLK_END: select_outline_row(app, std::ssize(app.outline) - 1); return true;
    case SDLK_UP: select_outline_row(app, app.outline_sel - 1); return true;
    case SDLK_DOWN: select_outline_row(app, app.outline_sel + 1); return true;
    case SDLK_LEFT:
    case SDLK_RIGHT:
        // With Alt they step back and forward, as everywhere.
        if (press.held.alt)
            return false;
        fold_selected_section(app, press.key == SDLK_LEFT);
        return true;
    default: return decline(app, press);
    }
}

/// Opens a window that is closed, on top of the others, and closes one that is open. True when it opened.
bool flip(App& app, FloatWindow& window)
{
    if (window.open) {
        close_window(window);
        return false;
    }
    window.open = true;
    raise_float(app, window);
    return true;
}

}  // namespace

bool panel_key(App& app, const KeyPress& press)
{
    const auto used_by = [&](const TreePanel& panel) { return tree_panel_key(app, press, panel); };
    // The first handler that uses the key stops the chain. A refusal returns false, so the later
    // handlers are still asked, by then with the document in focus.
    return std::ranges::any_of(kTreePanels, used_by) || history_key(app, press) ||
           revisions_key(app, press) || style_window_key(app, press, WindowKind::Styles) ||
           style_window_key(app, press, WindowKind::StyleManager) || context_key(app, press);
}

std::span<const KeyHint> outline_key_hints()
{
    return kOutlineKeyHints;
}

bool side_list_key(App& app, const KeyPress& press)
{
    return (has_keys(app, WindowKind::Backlinks) && backlinks_key(app, press)) ||
           (has_keys(app, WindowKind::Outline) && outline_key(app, press));
}

void toggle_help_window(App& app)
{
    if (!flip(app, app.tool(WindowKind::Help)))
        return;
    ensure_help_doc(app);
    app.help_layout_stale = true;
}

void toggle_backlinks_window(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Backlinks);
    if (!flip(app, window))
        return;
    app.key_focus = KeyFocus::Backlinks;
    refresh_backlinks(app);
    window.scroll = 0;
    app.backlinks_sel = 0;
}

void toggle_history_window(App& app)
{
    // On closing, the focus goes back to the document only if the history held it; the focus of
    // another window is left alone.
    if (flip(app, app.tool(WindowKind::History)))
        app.key_focus = KeyFocus::History;
    else if (app.key_focus == KeyFocus::History)
        app.key_focus = KeyFocus::Document;
}

void toggle_outline_window(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Outline);
    if (flip(app, window)) {
        app.key_focus = KeyFocus::Outline;
        refresh_outline(app);
        window.scroll = 0;
        // The outline has to be refreshed before this search. Only a row with exactly the caret's
        // node matches; otherwise the first row is selected.
        const auto row =
            std::ranges::find(app.outline, focused_pane(app).sel.active.node, &OutlineEntry::node);
        app.outline_sel = row == app.outline.end() ? 0 : static_cast<int>(row - app.outline.begin());
    }
    app.relayout = true;
    layout_panes(app);
}

void toggle_outline_docking(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Outline);
    if (window.dock == Dock::Floating) {
        window.dock = Dock::Left;
        // Keeps the floating place and size before the window is laid out as a docked one.
        window.free_geom = window.geom;
        app.relayout = true;
    } else {
        undock_window(app, window);
    }
    flash_status(app, window.dock == Dock::Left ? "Outline docked (left)" : "Outline floating");
}

}  // namespace quorvel::app

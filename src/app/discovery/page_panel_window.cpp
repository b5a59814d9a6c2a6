/*
 * Runs the tool window that lists the focused page's navigation. update_page_panel, called before
 * layout, decides whether navigation regions belong to the panel or the page and keeps the rows
 * current. Drawing, clicks and keys then all work on app.page_rows, with app.page_sel as the
 * shared selection and outline_row_step as the shared row height. Following a row tries the page
 * itself first, then the app's own addresses, then the system.
 */
#include "app/discovery/page_panel_window.h"

#include <algorithm>

#include <SDL3/SDL_keycode.h>

#include "app/discovery/page_panel_internal.h"
#include "app/drawing/overlay_canvas.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "document/links.h"
#include "services/remote_addresses.h"
#include "services/smallnet/smallnet_address.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kMinFloatingW = 200;
constexpr int kMinFloatingH = 120;
// Added to the height of all rows in page_max_scroll, so the last row can be scrolled a little
// clear of the lower edge.
constexpr float kListMargin = 8;
// Kept free at the right while the list can scroll; kPlainMargin takes its place when it all fits.
constexpr int kScrollbarMargin = 16;
constexpr int kPlainMargin = 4;

FloatWindow& page_window(App& app)
{
    return app.tool(WindowKind::Page);
}

int row_count(const App& app)
{
    return static_cast<int>(app.page_rows.size());
}

void scroll_sel_into_view(App& app)
{
    const float pitch = outline_row_step(app);
    // Row n begins n steps down the list: with a step of 20, row 5 covers 100 to 120.
    scroll_row_into_view(app, page_window(app), pitch * static_cast<float>(app.page_sel), pitch);
}

/// Jumps to a place in the page; false when the page has no such place.
bool jump_within_page(App& app, const std::string& href)
{
    Pane& pane = focused_pane(app);
    const std::optional<Caret> caret = jump_to_href(doc_of(app, pane), href, &pane.anchors);
    if (!caret)
        return false;
    // Folds around the target are opened before the scroll, since a caret inside a closed one
    // would have no visible place to scroll to.
    expand_ancestors_for_node(app, caret->node);
    // Both ends are the same caret, so the jump leaves an empty selection at the target.
    pane.sel = {*caret, *caret};
    scroll_caret_into_view(app, pane);
    return true;
}

/// A link on a small-net page is relative to that page.
std::string resolved_target(App& app, const std::string& href)
{
    const std::string base = link_base_url(app, app.focus);
    // An href that is already a full Gemini address, or a page without a base, needs no resolving.
    // If resolving gives nothing, the href is used as written.
    if (is_gemini_url(href) || base.empty())
        return href;
    std::string resolved = resolve_gemini_url(base, href);
    return resolved.empty() ? href : resolved;
}

void open_outside(App& app, const std::string& href)
{
    // Only an address that the system took is announced as opening.
    switch (open_external_url(href)) {
    case ExternalOpen::Opened: return flash_status(app, "Opening " + href);
    case ExternalOpen::Refused: return flash_status(app, "Refusing to open non-http(s)/mailto URL: " + href);
    case ExternalOpen::Failed: return flash_status(app, "Could not open " + href);
    }
}

void activate(App& app, const PageRow& row)
{
    if (row.kind != PageRowKind::Link || row.href.empty())
        return;
    // A fragment that names no place in the page ends here; otherwise it would go on to be opened
    // as an address.
    if (jump_within_page(app, row.href) || row.href.starts_with('#'))
        return;
    const std::string target = resolved_target(app, row.href);
    if (is_in_app_remote_url(target))
        open_address(app, target);
    else if (is_inapp_doc_href(app, target))
        open_address(app, resolve_doc_href(app, target, {}));
    else
        open_outside(app, row.href);
}

// Needs page_sel to be a valid index. click_page checks the row before it gets here, and page_key
// turns away an empty list.
void activate_selected(App& app)
{
    // A copy: opening a page can rebuild the rows.
    const PageRow row = app.page_rows[static_cast<std::size_t>(app.page_sel)];
    activate(app, row);
}

/// The selection after a move key; nothing for a key that is no move.
std::optional<int> moved_selection(const App& app, SDL_Keycode key)
{
    // This is -1 for an empty list, which page_key rules out before it calls.
    const int last = row_count(app) - 1;
    switch (key) {
    case SDLK_HOME: return 0;
    case SDLK_END: return last;
    case SDLK_DOWN: return std::min(app.page_sel + 1, last);
    case SDLK_UP: return std::max(app.page_sel - 1, 0);
    default: return std::nullopt;
    }
}

struct RowLook {
    const Font* font;
    Rgba color;
};

RowLook row_look(const App& app, PageRowKind kind, bool selected, bool focused)
{
    const theme::Palette& colors = theme::palette();
    const bool bold = kind == PageRowKind::Header || kind == PageRowKind::Label;
    // Without a loaded bold font, headers and labels fall back to the plain one.
    const Font* font = bold && app.ui_bold_font.loaded() ? &app.ui_bold_font : &app.ui_font;
    const bool quiet = kind == PageRowKind::Header || kind == PageRowKind::Text;
    // A selected row in the focused panel lies on the accent colour, so its text turns light;
    // accent-coloured link text would vanish there.
    if (selected && focused)
        return {font, quiet ? colors.accent_light : colors.light};
    if (quiet)
        return {font, colors.text_dim};
    // A link loses its accent colour while selected, even when the panel has no focus.
    return {font, kind == PageRowKind::Link && !selected ? colors.accent : colors.text};
}

void draw_rows(App& app, const Rect& client, float max_scroll)
{
    const FloatWindow& window = page_window(app);
    const float pitch = outline_row_step(app);
    const int margin = max_scroll > 0 ? kScrollbarMargin : kPlainMargin;
    const int indent = app.ui_font.height() > 21 ? app.ui_font.height() / 2 : 10;
    const bool focused = app.key_focus == KeyFocus::Page;
    float y = static_cast<float>(client.y) - window.scroll;
    // The position advances in the loop header, so rows that are skipped still take up their
    // height.
    for (std::size_t i = 0; i < app.page_rows.size(); ++i, y += pitch) {
        // Rows run downwards, so the first one below the panel ends the drawing.
        if (y > static_cast<float>(client.bottom()))
            return;
        if (y + pitch < static_cast<float>(client.y))
            continue;
        const PageRow& row = app.page_rows[i];
        const bool selected = static_cast<int>(i) == app.page_sel;
        const Rect line{client.x, static_cast<int>(y), client.w, static_cast<int>(pitch)};
        if (selected)
            theme::fill(app.sdl_renderer, sdl_rect({line.x + 1, line.y, client.w - margin - 1, line.h}),
                        focused ? theme::palette().accent : theme::palette().face_dark);
        const RowLook look = row_look(app, row.kind, selected, focused);
        // Anything but a header sits one level deeper than its depth. With a font height of 24 the
        // indent is 12, so a header at depth 0 starts 6 from the edge and a link at depth 0 starts
        // at 18.
        const int levels = row.kind == PageRowKind::Header ? row.depth : row.depth + 1;
        const int text_x = client.x + 6 + indent * levels;
        draw_text_in(app, {text_x, line.y, client.right() - margin - 4 - text_x, line.h}, *look.font,
                     row.label, look.color);
    }
}

}  // namespace

void toggle_page_panel(App& app)
{
    FloatWindow& window = page_window(app);
    app.page_panel_open = !app.page_panel_open;
    window.open = app.page_panel_open;
    // Makes the next rebuild run even when the fingerprint is the same as before.
    app.page_rows_built = false;
    if (app.page_panel_open) {
        app.key_focus = KeyFocus::Page;
        window.scroll = 0;
        app.page_sel = 0;
    } else if (app.key_focus == KeyFocus::Page) {
        app.key_focus = KeyFocus::Document;
    }
}

void update_page_panel(App& app)
{
    // A panel in a hidden dock counts as closed here, which gives the regions back to the page
    // while they could not be seen in the panel.
    const bool wanted = app.page_panel_open && !dock_hidden(app, page_window(app).dock);
    // This runs every frame, so the costly new layout is tied to a change of the answer.
    if (wanted != app.page_chrome_in_panel) {
        // The regions move between the page and the panel: every view is laid out anew where it was.
        app.page_chrome_in_panel = wanted;
        for (const int view : live_views(app))
            app.panes[view].height_hints.clear();
        keep_views_afresh(app);
        app.relayout = true;
    }
    if (wanted)
        rebuild_page_rows(app);
}

float page_max_scroll(App& app)
{
    const auto client_h = static_cast<float>(float_client_rect(app, page_window(app)).h);
    // With 30 rows of 20 in a client 400 high this is 600 + 8 - 400 = 208. A list that fits gives
    // 0, not a negative range.
    return std::max(0.0f,
                    static_cast<float>(row_count(app)) * outline_row_step(app) + kListMargin - client_h);
}

void click_page(App& app, int x, int y)
{
    const Rect client = float_client_rect(app, page_window(app));
    if (x < client.x || x >= client.x + client.w || y < client.y || y >= client.y + client.h)
        return;
    // Adding the scroll turns a place in the window into a place in the list: 45 below the top,
    // scrolled by 30, with a step of 20, is 75 and so row 3.
    const float offset = static_cast<float>(y - client.y) + page_window(app).scroll;
    const auto row = static_cast<int>(offset / outline_row_step(app));
    if (row < 0 || row >= row_count(app))
        return;
    app.page_sel = row;
    activate_selected(app);
}

bool page_key(App& app, std::uint32_t keycode)
{
    if (app.page_rows.empty())
        return false;
    // Enter follows the selected row even if it was followed before, unlike the move keys below.
    if (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) {
        scroll_sel_into_view(app);
        activate_selected(app);
        return true;
    }
    const std::optional<int> moved = moved_selection(app, keycode);
    if (!moved)
        return false;
    // Down on the last row or Up on the first leaves the selection alone. The key is still taken,
    // but the row is not followed a second time.
    const bool changed = *moved != app.page_sel;
    app.page_sel = *moved;
    scroll_sel_into_view(app);
    // Moving onto a link follows it.
    if (changed)
        activate_selected(app);
    return true;
}

void draw_page_panel(App& app)
{
    if (!app.page_panel_open)
        return;
    FloatWindow& window = page_window(app);
    grow_floating(app, window, kMinFloatingW, kMinFloatingH);
    if (!draw_floating_frame(app, window, "Page Navigation", float_active(app, window), 0))
        return;
    const float max_scroll = page_max_scroll(app);
    // The list or the window may have changed size since the last scroll, and a scroll beyond the
    // new end would show blank space.
    window.scroll = std::min(window.scroll, max_scroll);
    const Rect client = float_client_rect(app, window);
    set_clip(app.sdl_renderer, client);
    if (app.page_rows.empty()) {
        const Rect line{client.x + 8, client.y, client.w - 16, static_cast<int>(outline_row_step(app))};
        draw_text_in(app, line, app.ui_font, "No navigation on this page", theme::palette().text_dim);
        // The early return needs its own reset, or the clip would also cut off what is drawn next.
        clear_clip(app.sdl_renderer);
        return;
    }
    draw_rows(app, client, max_scroll);
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

}  // namespace quorvel::app

/*
 * Fills the chrome's state for the tabs, for the bars at the head of each view and for the find
 * bar. `fill_view_bars` picks the bars of each live view, and each kind of bar starts from the
 * rectangle and focus mark that `upper_bar` works out. It also takes the document state, which
 * must be filled beforehand, as the focused edit bar copies its selection flags. The tabs and bars
 * are appended, so the states are expected to come in empty.
 */
#include <algorithm>
#include <cmath>

#include <SDL3/SDL_rect.h>

#include "app/chrome_state/address_icons.h"
#include "app/chrome_state/state_areas.h"
#include "app/drawing/pane_overlays.h"
#include "app/prompts/find_bar.h"
#include "app/reading/sheet_view.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "services/search/search_ref.h"
#include "store/stored_addresses.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

/// Of the colours and names of the tabs' addresses.
constexpr std::size_t kMaxRemembered = 1024;

// The colour is kept under the service's address and not the path, so documents with the same
// service address share one entry.
std::uint32_t tab_color(App& app, const std::string& path)
{
    const std::string address = service_address(app, path);
    return remembered(app.chrome_caches.service_colors, address, kMaxRemembered,
                      [&] { return service_tab_color(address); });
}

// An id whose buffer is gone still gives a tab, with icon, freshness and colour left at their
// defaults.
UiTab tab_for(App& app, BufferId id)
{
    UiTab tab = {.id = id,
                 .root = tab_root(app, id),
                 .label = buffer_tab_label(app, id, app.chrome_caches.tab_names),
                 .editable = buffer_takes_edits(app, id)};
    if (const DocBuffer* const buffer = find_buf(app, id)) {
        tab.icon = address_icon(app, buffer->path);
        tab.fresh = buffer->unseen;
        tab.service_color = tab_color(app, buffer->path);
    }
    return tab;
}

/// The upper bar of a view's head. It also spans a scrollbar at the left.
UiViewBar upper_bar(const App& app, int view)
{
    const Pane& pane = app.panes[view];
    const int gutter = pane.scrollbar_left ? kSbW : 0;
    // A view in a tool window shows its focus mark whenever it has the focus; a tile needs a split
    // as well, since a lone tile has nothing to be told apart from.
    const bool in_window = !is_tile_slot(view);
    // The head lies above the view, with the sheet bar at its bottom. For `view_y` 100, `head_h`
    // 60 and `sheet_bar_h` 24, this bar runs from 40 to 76 and leaves 76 to 100 to the sheet bar.
    return {.view = view,
            .rect = {pane.view_x - gutter, pane.view_y - pane.head_h, pane.view_w + gutter,
                     pane.head_h - pane.sheet_bar_h},
            .in_window = in_window,
            .focus_mark = view == app.focus && (in_window || app.split)};
}

UiEditBar edit_bar(const App& app, int view, const DocBuffer& buffer, const UiDocumentState& focused)
{
    UiEditBar bar{upper_bar(app, view)};
    bar.focused = view == app.focus;
    bar.locked = pane_locked(app, app.panes[view]);
    bar.stored_document = is_stored_document_address(buffer.path);
    bar.dirty = buffer.dirty;
    // `focused` describes the focused view alone, so other views must not take these flags from
    // it.
    if (bar.focused) {
        bar.has_selection = focused.has_selection;
        bar.in_list_item = focused.in_list_item;
        bar.in_stretch = focused.in_stretch;
    }
    return bar;
}

// The pane's `service_bar` must hold a value, for it is dereferenced here; `fill_view_bars` checks
// that before the call.
UiServiceBar service_bar_of(App& app, int view)
{
    const Pane& pane = app.panes[view];
    const std::string address = service_address(app, path_of(app, pane));
    UiServiceBar bar{upper_bar(app, view), *pane.service_bar};
    bar.icon = address_icon(app, address);
    if (!bar.icon && !bar.home.empty())
        bar.icon = address_icon(app, bar.home);
    bar.search_engine = engine_for_address(address, app.active_engines);
    // An id that matches no active engine leaves the name unset.
    if (const auto engine = std::ranges::find(app.active_engines, bar.search_engine, &SearchEngine::id);
        engine != app.active_engines.end())
        bar.search_engine_name = engine->name;
    return bar;
}

/// The size at which a page is shown, over its own.
float sheet_scale(const SheetViewState& sheet, const SheetPage* page)
{
    if (sheet.settings.fit == SheetFit::Zoom)
        return sheet.settings.zoom;
    if (page) {
        // A page of width 800 laid out 600 wide gives 0.75, which the bar shows as 75 percent.
        // Without a page, or with one that is not in the layout, the scale falls to 1.
        for (const auto& image : sheet.layout.images) {
            if (image.node == page->node)
                return image.w / static_cast<float>(page->width);
        }
    }
    return 1;
}

UiSheetBar sheet_bar(const App& app, int view)
{
    const Pane& pane = app.panes[view];
    const SheetViewState& sheet = pane.sheet;
    UiSheetBar bar{upper_bar(app, view)};
    // When there is a bar above, that one carries the mark; the sheet bar keeps it only if it
    // fills the whole head.
    bar.focus_mark = bar.focus_mark && pane.sheet_bar_h == pane.head_h;
    // The order matters: `bottom()` needs the upper bar's height, which the next line overwrites.
    bar.rect.y = bar.rect.bottom();
    bar.rect.h = pane.sheet_bar_h;

    bar.page = sheet_current(app, pane) + 1;
    bar.page_count = static_cast<int>(sheet.pages.size());
    // `bar.page` counts from 1. A number outside the pages, as in a sheet with none, gives no page
    // and so no label.
    const SheetPage* const page =
        bar.page > 0 && bar.page <= bar.page_count ? &sheet.pages[bar.page - 1] : nullptr;
    // A page whose text merely repeats its number, "3" on page 3, gets no label; "iii" would.
    if (page && page->alt != std::to_string(bar.page))
        bar.page_label = page->alt;
    bar.mode = sheet.settings.mode;
    bar.fit = sheet.settings.fit;
    bar.zoom_percent = static_cast<int>(std::lround(100 * sheet_scale(sheet, page)));
    bar.cover = sheet.settings.cover;
    bar.rtl = sheet.settings.rtl;
    bar.comic = sheet_pages_comic(sheet.pages);
    return bar;
}

}  // namespace

void fill_tabs_state(App& app, UiTabsState& state)
{
    state.show_tab_bar = app.tab_bar_visible;
    state.vertical_tabs = app.tool(WindowKind::VerticalTabs).open;
    // Runs only when a tooltip is asked for, as the estimate walks a whole document. It holds
    // `app` by reference, so `app` must outlive the state.
    state.tab_tooltip = [&app](BufferId id) { return tab_memory_tooltip(app, id); };
    for (const BufferId id : app.tabs) {
        // Goes by the last tiled view, so focus in a tool window does not change the active tab.
        // The size before the push is the index that this tab is about to get.
        if (id == app.panes[app.last_tiled].buffer)
            state.active_tab = static_cast<int>(state.tabs.size());
        state.tabs.push_back(tab_for(app, id));
    }
}

void fill_view_bars(App& app, const UiDocumentState& document, UiViewBarsState& state)
{
    for (const int view : live_views(app)) {
        // Views in tool windows get bars only while focused; tiles get them regardless.
        if (!is_tile_slot(view) && view != app.focus)
            continue;
        const Pane& pane = app.panes[view];
        const DocBuffer* const buffer = find_buf(app, pane.buffer);
        // A shown service bar rules out the edit bar, even when the pane has no service bar value
        // to draw.
        if (pane.service_bar_shown) {
            if (pane.head_h > 0 && pane.service_bar)
                state.service_bars.push_back(service_bar_of(app, view));
        } else if (pane.head_h > pane.sheet_bar_h && buffer) {
            state.edit_bars.push_back(edit_bar(app, view, *buffer, document));
        }
        // Independent of the choice above: a sheet bar may stand under either bar, or alone when
        // it takes the whole head.
        if (pane.sheet_bar_h > 0 && pane.sheet.is_sheet)
            state.sheet_bars.push_back(sheet_bar(app, view));
    }
}

void fill_find_state(App& app, UiFindState& state)
{
    state.find_focus_serial = app.find_focus_serial;
    state.find_bar_shown = find_bar_shown(app) && !app.media_fullscreen;
    // While the bar is hidden, only the serial and the shown flag are filled.
    if (!state.find_bar_shown)
        return;
    const auto rect = find_bar_rect(app);
    state.find_bar_rect = {rect.x, rect.y, rect.w, rect.h};
    state.find_replace_mode = app.prompt.kind == PromptKind::FindReplace;
    state.find_can_replace = !browsing(app);
    state.find_text = app.prompt.text;
    state.replace_text = app.prompt.replace;
    state.find_select_all = app.prompt.fresh;

    // Asked once, so that the count and the current match belong to the same moment of the search.
    const FindStatus status = find_status(app);
    state.find_match_count = status.count;
    state.find_count_capped = status.capped;
    state.find_match_index = status.current;
    state.find_searching = status.searching;
}

}  // namespace quorvel::app

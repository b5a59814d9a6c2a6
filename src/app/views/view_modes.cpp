/*
 * Switches what a view shows of its document, by reader mode or by narrowing to one section, and
 * answers what follows from that: the text a copy takes, the blocks a search skips and the service
 * bar above the page. The reader switch stores its choice on the pane and settles the place to
 * keep before it asks for a new layout. The service bar is looked up when the page changes and
 * otherwise comes from the pane.
 */
#include "app/views/view_modes.h"

#include <algorithm>

#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/side_panels.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "editing/selecting.h"
#include "foundation/text.h"
#include "services/address_mapping.h"
#include "services/search/search_ref.h"

namespace quorvel::app {
namespace {

// A chosen outline row wins over the caret. A row without a section, or a selection outside the
// list, falls back to the section around the caret.
NodeId section_to_focus(App& app, Pane& pane)
{
    const bool row_chosen = app.outline_sel >= 0 && app.outline_sel < std::ssize(app.outline);
    if (row_chosen && app.outline[app.outline_sel].section != kNoNode)
        return app.outline[app.outline_sel].section;
    return enclosing_section(doc_of(app, pane), pane.sel.active.node);
}

std::vector<NodeId> hidden_blocks(App& app, Pane& pane, HiddenForms forms)
{
    return hidden_stretch_blocks(doc_of(app, pane), &buf(app, pane.buffer).folds, forms);
}

/// The first of an engine's sites that has a service bar; empty for none.
std::string site_with_bar(const SearchEngine& engine)
{
    for (const std::string& site : engine.sites) {
        std::string address = contains(site, ':') ? site : "https://" + site + "/";
        if (!site.empty() && service_bar(address))
            return address;
    }
    return {};
}

// A search borrows the bar of a site it leads to, so no link there is the page being shown, and
// the current marks are cleared.
std::optional<ServiceBar> bar_of_page(App& app, const std::string& page)
{
    std::optional<ServiceBar> bar = service_bar(service_address(app, page));
    if (bar && is_search_ref(page))
        for (ServiceRow& row : bar->rows)
            for (ServiceLink& link : row.links)
                link.current = false;
    return bar;
}

}  // namespace

bool pane_reader(const App& app, const Pane& pane)
{
    return pane.reader.value_or(app.view_settings.reader_mode);
}

void set_reader(App& app, Pane& pane, bool on)
{
    const bool changed = on != pane_reader(app, pane);
    // Stored even when nothing visible changes: from then on the view has its own choice and no
    // longer follows the default setting.
    pane.reader = on;
    if (!changed)
        return;
    // Both calls leave an anchor that is already waiting alone. Otherwise the place kept by the
    // last switch is used if the view still stands there, else the text now at the top.
    if (!back_to_kept_place(app, pane))
        keep_view(app, pane);
    pane.kept_place = {.anchor = pane.anchor};
    app.relayout = true;
    if (app.tool(WindowKind::Outline).open && &pane == &focused_pane(app))
        refresh_outline(app);
    flash_status(app, on ? "Reader mode: page chrome hidden" : "Reader mode off: whole page");
}

void toggle_section_focus_mode(App& app)
{
    Pane& pane = focused_pane(app);
    // Looked up only when turning focus on. Turning it off passes kNoNode on to the cut.
    const NodeId section = pane.focus_section ? kNoNode : section_to_focus(app, pane);
    if (!pane.focus_section && section == kNoNode) {
        flash_status(app, "Focus: no section under caret / outline");
        return;
    }
    pane.focus_section = !pane.focus_section;
    set_pane_cut(app, pane, section);
    flash_status(app, pane.focus_section ? "Focus section on — outline picks what you see"
                                         : "Focus section off — full document");
}

std::string copied_text(App& app, Pane& pane)
{
    if (pane.sel.empty())
        return {};
    return copied_selection_text(doc_of(app, pane), pane.sel, view_folds(app, pane));
}

std::vector<NodeId> find_skips(App& app, Pane& pane)
{
    return hidden_blocks(app, pane, HiddenForms::SummariesOnly);
}

// Tries the search's own target first, then the first site of its engine that has a bar, and
// returns the address unchanged when neither gives a page.
std::string service_address(App& app, const std::string& address)
{
    const std::optional<SearchRef> search = parse_search_ref(address);
    if (!search)
        return address;
    std::string page = search_target(address, app.search_engines);
    const auto engine = std::ranges::find(app.search_engines, search->engine, &SearchEngine::id);
    if (page.empty() && engine != app.search_engines.end())
        page = site_with_bar(*engine);
    return page.empty() ? address : page;
}

ServiceBar* pane_service_bar(App& app, Pane& pane)
{
    if (!find_buf(app, pane.buffer))
        return nullptr;
    if (std::string page = parse_locator(pane_address(app, pane)).page; page != pane.bar_key) {
        // The missing bar of a page without one is stored too, so the lookup is not repeated each
        // call. The page string is moved into the key only after this use.
        pane.service_bar = bar_of_page(app, page);
        pane.bar_key = std::move(page);
    }
    return pane.service_bar ? &*pane.service_bar : nullptr;
}

}  // namespace quorvel::app

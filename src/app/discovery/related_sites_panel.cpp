/*
 * Keeps the related-sites panel filled for one host at a time, with recent hosts cached in
 * app.related_sites. update_related_sites first moves finished loads into their entries, then
 * picks the host to show and starts a load if it has no entry. related_ui_state copies the outcome
 * into the state that the interface draws from, without starting anything.
 */
#include "app/discovery/related_sites_panel.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "foundation/site_address.h"
#include "services/address_mapping.h"
#include "services/discovery/similar_sites.h"
#include "services/search/catalog_credentials.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

// Not a hard limit: entries that are still loading are not removed, so the list can grow past it
// while none is idle.
constexpr std::size_t kMostCachedHosts = 64;
/// The source label that the match-score service's reader writes; its rows ask for a credit.
constexpr std::string_view kMatchScoreSource = "Match score";

FloatWindow& related_window(App& app)
{
    return app.tool(WindowKind::RelatedSites);
}

/// The host the panel would follow for the focused page; empty when it has no related sites.
std::string focused_web_host(App& app)
{
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    if (!buffer)
        return {};
    const std::string& address = buffer->path;
    // A sitemap reference names its host outright and skips the related_domains test that other
    // addresses have to pass.
    if (is_sitemap_ref(address))
        return sitemap_ref_host(address);
    std::string host = url_host(address);
    // A path without a host of its own may still map to a web address, so that one is asked before
    // giving up.
    if (host.empty())
        host = url_host(web_url_for(address));
    if (host.empty() || related_domains(host).empty())
        return {};
    return host;
}

// The fetch runs within this call, so the load is done on return. Its result stays in the load
// until take_in_loads moves it to the entry.
void start_load(RelatedSite& site)
{
    site.result.reset();
    site.load = std::make_shared<RelatedLoad>();
    // The credentials are read for each load, so a changed one counts from the next load on.
    const RelatedKeys keys{
        .similarity_token = effective_catalog_credential(CatalogKey::WebxtrendToken),
        .match_key = effective_catalog_credential(CatalogKey::SimilarsNetKey),
    };
    site.load->result = related_fetch(site.host, keys);
    site.load->done = true;
}

// The pointer goes into a vector: adding or erasing an entry can make it invalid, so it should not
// be kept across either.
RelatedSite* cached_site(App& app, std::string_view host)
{
    const auto it = std::ranges::find(app.related_sites, host, &RelatedSite::host);
    return it == app.related_sites.end() ? nullptr : &*it;
}

void take_in_loads(App& app)
{
    for (RelatedSite& site : app.related_sites)
        if (site.load && site.load->done)
            site.result = std::move(std::exchange(site.load, nullptr)->result);
}

/// Makes room for one more host, leaving every load that is still running.
void evict_oldest_idle(App& app)
{
    if (app.related_sites.size() < kMostCachedHosts)
        return;
    // New hosts are added at the end, so the first idle entry found is the oldest one.
    const auto idle =
        std::ranges::find_if(app.related_sites, [](const RelatedSite& site) { return !site.load; });
    if (idle != app.related_sites.end())
        app.related_sites.erase(idle);
}

RelatedRow related_row(const SimilarSite& site)
{
    return {
        .host = site.domain,
        .name = site.category,
        .title = site.title,
        .description = site.description,
        .source = site.source,
        .score = static_cast<float>(site.score),
    };
}

}  // namespace

void toggle_related_sites(App& app)
{
    FloatWindow& window = related_window(app);
    window.open = !window.open;
    if (window.open) {
        // OtherTool does not say which window is meant, so the kind has to be set with it.
        app.key_focus = KeyFocus::OtherTool;
        app.key_focus_kind = WindowKind::RelatedSites;
    }
}

void toggle_related_follow(App& app)
{
    app.related_follow = !app.related_follow;
}

void refresh_related_sites(App& app)
{
    RelatedSite* site = app.related_host.empty() ? nullptr : cached_site(app, app.related_host);
    // An entry with a load is left alone, so asking twice does not fetch twice.
    if (site && !site->load)
        start_load(*site);
}

void update_related_sites(App& app)
{
    take_in_loads(app);
    // With following off, a host already shown stays. If there is none yet, the focused page still
    // provides the first one.
    if (!related_window(app).open || (!app.related_follow && !app.related_host.empty()))
        return;
    app.related_host = focused_web_host(app);
    if (app.related_host.empty() || cached_site(app, app.related_host))
        return;
    // Room is made before the new entry is added, because erasing shifts the later entries and
    // would upset a reference to it.
    evict_oldest_idle(app);
    start_load(app.related_sites.emplace_back(RelatedSite{.host = app.related_host}));
}

void related_ui_state(App& app, UiState& state)
{
    state.show_related_panel = related_window(app).open;
    if (!state.show_related_panel)
        return;
    state.related_panel_rect = imgui_panel_rect(app, related_window(app));
    state.related_site = app.related_host;
    state.related_follow = app.related_follow;
    // True when following is off and the focused page would give another host than the one shown.
    state.related_held = !app.related_follow && focused_web_host(app) != app.related_host;
    // Cleared before the early returns below, so a host without an entry or a result does not show
    // the rows and notes of the one before it.
    state.related_site_label.clear();
    state.related_busy = false;
    state.related_second_source = false;
    state.related_rows.clear();
    state.related_notes.clear();
    const RelatedSite* site = app.related_host.empty() ? nullptr : cached_site(app, app.related_host);
    if (!site)
        return;
    state.related_busy = site->load != nullptr;
    if (!site->result)
        return;
    state.related_site_label = site->result->domain;
    state.related_notes = site->result->messages;
    for (const SimilarSite& similar : site->result->sites) {
        state.related_rows.push_back(related_row(similar));
        // One row from that source is enough to set the flag, and later rows do not clear it.
        state.related_second_source = state.related_second_source || similar.source == kMatchScoreSource;
    }
}

}  // namespace quorvel::app

/*
 * Keeps the state behind the site-map panel: a cache per web host, the flat list of visible rows,
 * the selection and the titles of seen pages. Once a frame, update_sitemap moves finished loads
 * and probes into that state. While the panel is open it then follows the focused page: it picks
 * the host, starts a load for a new one, rebuilds the rows, counts the seen pages and reveals the
 * page. Rows are node indices derived from the expanded flags, so a change to those flags must be
 * followed by rebuild_rows.
 */
#include "app/discovery/sitemap_panel.h"

#include <algorithm>
#include <utility>

#include "app/discovery/page_info.h"
#include "app/discovery/sitemap_internal.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/atomic_file.h"
#include "foundation/civil_time.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel::app {
namespace {

constexpr float kListMargin = 8;
constexpr std::string_view kNoLoader = "site maps need build with -DQUORVEL_WEB=ON";
// take_in_loads looks for this text at the start of a load's message; a match is recorded as the
// host having no sitemap.
constexpr std::string_view kNoSitemapFound = "no sitemap found";

FloatWindow& sitemap_window(App& app)
{
    return app.tool(WindowKind::Sitemap);
}

// Lists the visible nodes with parents before children. If root 0 holds 1 and 2, and an open 1
// holds 3, the stack goes {0}, {2, 1}, {2, 3}, {2} and the rows become 0, 1, 3, 2.
void collect_rows(const SiteCache& cache, std::int32_t root, std::vector<std::int32_t>& rows)
{
    // An explicit stack: a tree may be as deep as its deepest address.
    std::vector<std::int32_t> pending{root};
    while (!pending.empty()) {
        const std::int32_t node = pending.back();
        pending.pop_back();
        rows.push_back(node);
        if (!cache.expanded[static_cast<std::size_t>(node)])
            continue;
        const std::vector<std::int32_t>& children =
            cache.tree->nodes[static_cast<std::size_t>(node)].children;
        // Reversed, so that the first child ends up on top of the stack and is listed next.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void rebuild_rows(App& app)
{
    SitemapPanel& panel = app.sitemap;
    panel.rows.clear();
    if (const SiteCache* cache = shown_tree(app); cache && !cache->tree->nodes.empty())
        collect_rows(*cache, 0, panel.rows);
    // Without rows the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max holds it at 0.
    panel.sel = std::clamp(panel.sel, 0, std::max(0, static_cast<std::int32_t>(panel.rows.size()) - 1));
}

// Gives -1 for a node hidden under a closed ancestor.
std::int32_t row_of(const SitemapPanel& panel, std::int32_t node)
{
    const auto it = std::ranges::find(panel.rows, node);
    return it == panel.rows.end() ? -1 : static_cast<std::int32_t>(it - panel.rows.begin());
}

void save_probes(const App& app)
{
    const std::string dir = cache_dir();
    if (no_save() || dir.empty() || !ensure_dir(dir))
        return;
    const UnixTime now = unix_now();
    SitemapProbes fresh;
    // Stale records are left out of the file but stay in memory.
    for (const auto& [host, state] : app.sitemap.probes)
        if (sitemap_probe_fresh(state.record, now))
            fresh.emplace_back(host, state.record);
    // The map has no fixed order, so the records are sorted by host.
    std::ranges::sort(fresh, {}, &SitemapProbes::value_type::first);
    write_file_atomic(dir + "/" + std::string(kSitemapProbeFile), format_sitemap_probes(fresh));
}

void record_probe(App& app, const std::string& host, SitemapProbeOutcome outcome)
{
    SitemapProbeRecord& record = app.sitemap.probes[host].record;
    record.outcome = outcome;
    record.probed_at = unix_now();
    save_probes(app);
}

void take_in_loads(App& app)
{
    SitemapPanel& panel = app.sitemap;
    for (SiteCache& cache : panel.caches) {
        if (!cache.load || !cache.load->done)
            continue;
        // Clearing cache.load marks the load as taken in, while the local pointer keeps it alive
        // for the moves below.
        const std::shared_ptr<SitemapLoad> load = std::exchange(cache.load, nullptr);
        cache.tree = std::move(load->tree);
        cache.message = std::move(load->message);
        // A failure with another message, such as kNoLoader, records nothing and leaves the host's
        // earlier outcome in place.
        if (cache.tree)
            record_probe(app, cache.host, SitemapProbeOutcome::Found);
        else if (cache.message.starts_with(kNoSitemapFound))
            record_probe(app, cache.host, SitemapProbeOutcome::Missing);
        if (cache.tree) {
            // The flags run parallel to the nodes; a new tree starts with just its root open.
            cache.expanded.assign(cache.tree->nodes.size(), 0);
            if (!cache.expanded.empty())
                cache.expanded[0] = 1;
        }
        // An empty followed address makes follow_focused_page reveal the focused page in the new
        // tree.
        if (cache.host == panel.host)
            panel.followed.clear();
    }
}

void take_in_probes(App& app)
{
    bool changed = false;
    for (auto& [host, state] : app.sitemap.probes) {
        if (!state.probe || !state.probe->done)
            continue;
        const SitemapProbeOutcome result = std::exchange(state.probe, nullptr)->result;
        // A probe without a result is dropped and the earlier record stays.
        if (result == SitemapProbeOutcome::Unknown)
            continue;
        state.record = {result, unix_now()};
        changed = true;
    }
    if (changed)
        save_probes(app);
}

void count_seen(const SitemapPanel& panel, SiteCache& cache)
{
    // Both generations start at 0, so equal numbers do not prove that a cache was counted; the
    // empty list shows that it was not.
    if (cache.seen_generation == panel.title_generation && !cache.seen.empty())
        return;
    cache.seen_generation = panel.title_generation;
    const std::vector<SiteNode>& nodes = cache.tree->nodes;
    cache.seen.assign(nodes.size(), 0);
    // A node comes after its parent, so going backwards each count is complete before it is passed up.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (!nodes[i].url.empty() && panel.titles.contains(site_url_key(nodes[i].url)))
            ++cache.seen[i];
        // If node 2 lies under 1, node 1 under 0, and both 1 and 2 are seen, the counts end as 1
        // for node 2 and 2 for nodes 1 and 0.
        if (nodes[i].parent >= 0)
            cache.seen[static_cast<std::size_t>(nodes[i].parent)] += cache.seen[i];
    }
}

void reveal(App& app, SiteCache& cache, const std::string& url)
{
    SitemapPanel& panel = app.sitemap;
    // Noted before the search, so that a page missing from the tree is not looked up again in the
    // next frame.
    panel.followed = url;
    const std::int32_t found = site_tree_find(*cache.tree, url);
    if (found < 0)
        return;
    // Opens the ancestors but not the page's own node. The rows must be rebuilt afterwards, or
    // row_of could miss the node.
    for (std::int32_t up = cache.tree->nodes[static_cast<std::size_t>(found)].parent; up >= 0;
         up = cache.tree->nodes[static_cast<std::size_t>(up)].parent)
        cache.expanded[static_cast<std::size_t>(up)] = 1;
    rebuild_rows(app);
    if (const std::int32_t row = row_of(panel, found); row >= 0)
        panel.sel = row;
    scroll_sel_into_view(app);
}

void follow_focused_page(App& app)
{
    SitemapPanel& panel = app.sitemap;
    const std::string url = focused_web_url(app);
    const std::string host = url_host(url);
    // The selection and the scroll offset belong to the old host's rows, so they start over.
    if (host != panel.host) {
        panel.host = host;
        panel.followed.clear();
        panel.sel = 0;
        sitemap_window(app).scroll = 0;
    }
    if (host.empty()) {
        panel.rows.clear();
        return;
    }
    SiteCache* cache = site_cache(app, host);
    if (!cache) {
        // Growing the vector can move the other caches, so a pointer from site_cache must not be
        // kept across this.
        cache = &panel.caches.emplace_back(SiteCache{.host = host});
        start_load(*cache);
    }
    rebuild_rows(app);
    // A load started above is taken in by the next frame at the earliest, so a new host has no
    // tree here.
    if (!cache->tree)
        return;
    count_seen(panel, *cache);
    // Revealing once per address leaves the user free to fold and select while the page stays the
    // same.
    if (url != panel.followed)
        reveal(app, *cache, url);
}

std::string heading_text(NodeView node)
{
    return std::string(trimmed(plain_text(node), " \t"));
}

bool is_heading(NodeView node)
{
    return node.kind == NodeKind::Heading || node.kind == NodeKind::NumberedHeading;
}

/// Whether the title is the heading, a space, a separator and the site's name.
bool heading_leads_title(std::string_view heading, std::string_view title)
{
    constexpr std::string_view kSeparatorBytes = "|-:\xC2\xB7\xE2\x80\x93\x94";
    // The size test keeps both index reads inside the title. For "Install" and "Install | Docs",
    // byte 7 is the space and byte 8 the separator.
    return heading.size() >= 3 && heading.size() + 1 < title.size() && title.starts_with(heading) &&
           title[heading.size()] == ' ' &&
           kSeparatorBytes.find(title[heading.size() + 1]) != std::string_view::npos;
}

// Prefers the first heading that leads the title, which drops the site's name. With no title the
// first heading is taken; with no match the title stays whole.
std::string page_title(const Document& doc)
{
    std::string title(trimmed(doc.meta.title, " \t"));
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        if (!is_heading(node))
            continue;
        std::string heading = heading_text(node);
        if (title.empty())
            return heading;
        if (heading_leads_title(heading, title))
            return heading;
    }
    return title;
}

}  // namespace

// The pointer goes into a vector and holds until a cache is added or toggle_sitemap erases some.
SiteCache* site_cache(App& app, std::string_view host)
{
    const auto it = std::ranges::find(app.sitemap.caches, host, &SiteCache::host);
    return it == app.sitemap.caches.end() ? nullptr : &*it;
}

SiteCache* shown_tree(App& app)
{
    if (app.sitemap.host.empty())
        return nullptr;
    SiteCache* cache = site_cache(app, app.sitemap.host);
    return cache && cache->tree ? cache : nullptr;
}

void start_load(SiteCache& cache)
{
    cache.message.clear();
    cache.load = std::make_shared<SitemapLoad>();
    // No transport reads sitemaps here: the load ends at once, saying so.
    cache.load->message = kNoLoader;
    cache.load->done = true;
}

void set_open(App& app, std::int32_t node, bool open)
{
    SiteCache* cache = shown_tree(app);
    if (!cache || node < 0 || static_cast<std::size_t>(node) >= cache->expanded.size())
        return;
    cache->expanded[static_cast<std::size_t>(node)] = open ? 1 : 0;
    rebuild_rows(app);
    if (const std::int32_t row = row_of(app.sitemap, node); row >= 0)
        app.sitemap.sel = row;
}

const std::string& seen_title(const App& app, const std::string& url)
{
    // Outlives the call, so the returned reference stays valid when no title is found.
    static const std::string none;
    if (url.empty())
        return none;
    const auto it = app.sitemap.titles.find(site_url_key(url));
    return it == app.sitemap.titles.end() ? none : it->second;
}

void scroll_sel_into_view(App& app)
{
    const float pitch = outline_row_step(app);
    scroll_row_into_view(app, sitemap_window(app), pitch * static_cast<float>(app.sitemap.sel), pitch);
}

void toggle_sitemap(App& app)
{
    SitemapPanel& panel = app.sitemap;
    panel.open = !panel.open;
    sitemap_window(app).open = panel.open;
    if (!panel.open) {
        if (app.key_focus == KeyFocus::Sitemap)
            app.key_focus = KeyFocus::Document;
        return;
    }
    app.key_focus = KeyFocus::Sitemap;
    // A host that failed is asked again.
    std::erase_if(panel.caches, [](const SiteCache& cache) { return !cache.tree && !cache.load; });
    // Has the next update reveal the focused page even if it was revealed before the panel closed.
    panel.followed.clear();
}

void update_sitemap(App& app)
{
    // Loads come before following, so a finished tree is shown in the same frame. They are taken
    // in with the panel closed too, since sitemap_step can start one then.
    take_in_loads(app);
    take_in_probes(app);
    if (app.sitemap.open)
        follow_focused_page(app);
}

void note_page_seen(App& app, const std::string& address, const Document& doc)
{
    if (url_host(address).empty())
        return;
    const std::string title = page_title(doc);
    SitemapPanel& panel = app.sitemap;
    // Adds an entry even for a page without a title; count_seen goes by the entry, not by its
    // text.
    std::string& stored = panel.titles[site_url_key(address)];
    if (!title.empty() && title == stored)
        return;
    if (!title.empty())
        stored = title;
    // Makes count_seen count again. A page with an empty title gets here as well, since its entry
    // may be new.
    ++panel.title_generation;
}

bool sitemap_button_shown(App& app)
{
    if (app.sitemap.open)
        return true;
    const std::string host = url_host(focused_web_url(app));
    if (host.empty())
        return false;
    if (const SiteCache* cache = site_cache(app, host); cache && cache->tree)
        return true;
    const auto probe = app.sitemap.probes.find(host);
    return probe != app.sitemap.probes.end() && probe->second.record.outcome == SitemapProbeOutcome::Found;
}

Rect sitemap_client_rect(App& app)
{
    return float_client_rect(app, app.tool(WindowKind::Sitemap));
}

float sitemap_max_scroll(App& app)
{
    const auto client_h = static_cast<float>(sitemap_client_rect(app).h);
    const auto rows = static_cast<float>(app.sitemap.rows.size());
    // 30 rows of 20 in a client 400 high give 600 + 8 - 400 = 208; when the rows fit, the result
    // is 0.
    return std::max(0.0f, rows * outline_row_step(app) + kListMargin - client_h);
}

}  // namespace quorvel::app

/*
 * Reads the session file and applies it to the application: window placements first, then the
 * documents of tiles and tabs, the split, the explorers, and last the windows that were open. One
 * list, with a buffer slot for each saved tab, ties tiles to tabs: the tiles are restored first
 * and fill their slots, and the tabs then fill those still empty. Values that are missing or out
 * of range mostly leave what the application already has. Scroll offsets are only set aside here,
 * with the page each belongs to, and a later call scrolls the tiles.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_panel.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/pane_locator.h"
#include "app/identity/certificates_panel.h"
#include "app/identity/identities_panel.h"
#include "app/identity/nostr_refresh.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/panel_documents.h"
#include "app/shell/session.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/view_slots.h"
#include "app/windows/float_window.h"
#include "app/windows/hover_help.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "hypertext/locator.h"
#include "hypertext/page_address.h"
#include "import/format_choice.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/lemmy_directory.h"
#include "services/fediverse/matrix_address.h"
#include "services/fediverse/matrix_directory.h"
#include "store/line_fields.h"
#include "store/session_file.h"
#include "store/snapshot_refs.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

// In pixels, after scaling, unlike `kMinWindowSide`, which is compared with the saved lengths
// before they are scaled.
constexpr int kMinDockSize = 60;
constexpr int kMaxLength = 32768;
constexpr int kMinWindowSide = 41;
constexpr double kMinShare = 0.01;
constexpr double kMaxShare = 100;
constexpr float kMinSplitRatio = 0.01f;
constexpr float kMaxSplitRatio = 0.99f;

/// The buffer of each saved tab, by its number; `kNoBuffer` until it has one.
using TabBuffers = std::vector<BufferId>;

// The length is bounded before it is scaled, so a saved 100000 is scaled as 32768. Negative
// lengths are kept, as a window may stand partly to the left of or above the origin.
int in_pixels(int length, float scale)
{
    return scaled(std::clamp(length, -kMaxLength, kMaxLength), scale);
}

// Takes the four numbers together or not at all. The third and fourth must both be at least
// `kMinWindowSide`: a saved 10, 20, 300, 40 leaves the rectangle as it was, because 40 is below
// 41.
void restore_rect(Rect& rect, const std::vector<int>& saved, float scale)
{
    if (saved.size() == 4 && std::min(saved[2], saved[3]) >= kMinWindowSide)
        rect = {in_pixels(saved[0], scale), in_pixels(saved[1], scale), in_pixels(saved[2], scale),
                in_pixels(saved[3], scale)};
}

// Each property has a key made from the window's name and is restored by itself, so one bad value
// does not cost the window the others.
void restore_placement(FloatWindow& window, const SessionValues& saved, float scale)
{
    const auto key = [&](std::string_view property) {
        return session_key(window_traits(window.kind).name, property);
    };
    // A number must name a dock before it is cast to the enumeration. The third number is only an
    // order, so it is not checked.
    const auto is_dock = [](int number) { return number >= 0 && number <= static_cast<int>(Dock::Fill); };
    if (const std::vector<int> dock = saved.integers(key("dock"));
        dock.size() == 3 && is_dock(dock[0]) && is_dock(dock[1])) {
        window.dock = static_cast<Dock>(dock[0]);
        window.restore_dock = static_cast<Dock>(dock[1]);
        window.dock_order = dock[2];
    }
    window.shaded = saved.flag(key("shaded")).value_or(window.shaded);
    // A missing share reads as 0, which is below the minimum, so the window keeps its own. A NaN
    // fails both comparisons and is dropped too.
    if (const double share = saved.number(key("share")).value_or(0); share >= kMinShare && share <= kMaxShare)
        window.share = static_cast<float>(share);
    restore_rect(window.geom, saved.integers(key("geom")), scale);
    restore_rect(window.free_geom, saved.integers(key("free")), scale);
}

void restore_windows(App& app, const SessionValues& saved)
{
    // The size is bounded again after scaling: at a scale of 1, a saved 20 becomes 60.
    for (std::size_t dock = 0; dock < app.dock_sizes.size(); ++dock)
        if (const std::optional<int> size = saved.integer(session_key("dock_w", dock)))
            app.dock_sizes[dock] = std::clamp(in_pixels(*size, app.ui_scale), kMinDockSize, kMaxLength);
    // A window without a name has no keys of its own in the file, so it is passed over.
    for (FloatWindow& window : app.tool_windows)
        if (!window_traits(window.kind).name.empty())
            restore_placement(window, saved, app.ui_scale);
}

// Navigates a view to a saved address with an empty history and without recording a visit, since
// coming back to a page at start is not a new visit. The earlier setting of `record_visits` is put
// back whether or not the page opened.
bool open_without_visit(App& app, int view, const std::string& address)
{
    // The split's page must not replace the document of the main tile.
    if (view == kSplitView && shared_doc(app))
        app.panes[view].buffer = add_buffer(app, parse_document({}, {}), {});
    view_nav(app, view) = {};
    const bool recording = std::exchange(app.record_visits, false);
    const bool opened = navigate_pane(app, view, address);
    app.record_visits = recording;
    return opened;
}

// Puts the saved page in one tile. The page's tab may already have a buffer, which the tile then
// shares; otherwise the address is opened, and the buffer it gets is noted in the tab's slot so
// that `restore_tabs` does not open it again. A tile with no saved address is left alone.
void restore_tile(App& app, const SessionValues& saved, int view, TabBuffers& tabs)
{
    const std::optional<std::string> address = saved.text(session_key("pane", view));
    if (!address)
        return;
    Pane& pane = app.panes[view];
    pane.reader = saved.flag(session_key("reader", view));
    pane.paged = saved.flag(session_key("paged", view));

    const Locator locator = parse_locator(*address);
    const std::optional<std::size_t> tab = saved.index(session_key("panetab", view), tabs.size());
    // The main tile is restored while all slots are still empty, so only the split can find its
    // tab filled here: both tiles showed the same tab.
    if (tab && tabs[*tab] != kNoBuffer) {
        pane.buffer = tabs[*tab];
        reset_pane_locator(pane);
        // A shared buffer is not navigated, so the cuts or the point in the saved address have to
        // be applied by hand.
        if (!locator.cuts.empty() || locator.point)
            apply_locator(app, view, locator);
    } else if (!open_without_visit(app, view, *address)) {
        // The slot stays empty, so `restore_tabs` still tries to open this tab.
        return;
    }
    if (tab)
        tabs[*tab] = pane.buffer;
    // A paged tile gets no offset. For the others, -1 stands for nothing to restore, and the page
    // is kept beside the offset so that it is not applied to another page.
    if (!pane_paged(app, pane)) {
        app.pending_scroll[view] = saved.offset(session_key("scroll", view)).value_or(-1);
        app.pending_scroll_page[view] = locator.page;
    }
}

// Fills in one entry of a tab's history, under keys that carry both the tab's number and the
// entry's. The address is already set by the caller, and each missing detail falls back to a
// default.
void restore_entry_details(NavHistoryEntry& entry, const SessionValues& saved, std::size_t tab,
                           std::size_t number)
{
    const auto key = [&](std::string_view name) { return session_key(name, tab, number); };
    entry.visit_id = saved.id(key("tabnavvisit")).value_or(0);
    // A negative offset becomes 0, and an infinite one or a NaN is ignored.
    if (const double scroll = saved.offset(key("tabnavscroll")).value_or(0); std::isfinite(scroll))
        entry.scroll = std::max(scroll, 0.0);
    if (const std::string snapshot = saved.text(key("tabnavsnap")).value_or(""); is_snapshot_id(snapshot))
        entry.snapshot = snapshot;
    // The link that led to the entry is restored only if its target was saved; the other link
    // fields mean nothing without it.
    if (const std::optional<std::string> target = saved.text(key("tabnavvia"))) {
        entry.link.target = *target;
        entry.link.from = saved.text(key("tabnavfrom")).value_or("");
        read_fields(saved.text(key("tabnavlink")).value_or(""), entry.link.node, entry.link.span);
    }
}

// Replaces the history that opening the tab gave its buffer, but only as a whole: without
// addresses, or with a current position outside them, the buffer keeps what it has. With three
// addresses, positions 0 to 2 are accepted.
void restore_history(DocBuffer& buffer, const SessionValues& saved, std::size_t tab)
{
    const auto addresses = saved.all(session_key("tabnav", tab));
    const int current = addresses.empty() ? -1 : saved.integer(session_key("tabnavpos", tab)).value_or(-1);
    if (current < 0 || current >= std::ssize(addresses))
        return;
    // The entries are built apart and moved in at the end, together with the position that indexes
    // them.
    std::vector<NavHistoryEntry> entries(addresses.size());
    for (std::size_t number = 0; number < entries.size(); ++number) {
        entries[number].address = addresses[number];
        restore_entry_details(entries[number], saved, tab, number);
    }
    buffer.nav.entries = std::move(entries);
    buffer.nav.current = current;
    buffer.tab_origin = {};
}

/// Opens the tabs that no tile has opened, and returns the restored ones in order.
std::vector<BufferId> restore_tabs(App& app, const SessionValues& saved, TabBuffers& tabs)
{
    std::vector<BufferId> order;
    for (std::size_t tab = 0; tab < tabs.size(); ++tab) {
        const std::string& address = saved.all("tab")[tab];
        const std::optional<std::string> identity = saved.text(session_key("tabidentity", tab));
        BufferId& id = tabs[tab];
        // The search goes by address alone, so a tab saved with an identity, even an empty one,
        // does not take a buffer found that way and is opened by itself.
        if (id == kNoBuffer && !identity)
            id = find_buffer(app, address);
        if (id == kNoBuffer)
            id = open_link_in_tab(app, kMainView, address, false, true);
        DocBuffer* const buffer = find_buf(app, id);
        // Two saved tabs may come to the same buffer, for instance when they have the same
        // address. The first one counts, and the buffer stands once in the order.
        if (!buffer || std::ranges::count(order, id) > 0)
            continue;

        order.push_back(id);
        // Parents are cleared here and set by `restore_parents` once all tabs have been tried.
        buffer->parent = kNoBuffer;
        if (identity && !identity->empty())
            buffer->tab_identity = *identity;
        buffer->inherited = saved.ids(session_key("tabinherited", tab));
        restore_history(*buffer, saved, tab);
    }
    return order;
}

// Runs after the tabs are open, because a parent may have a higher number than its child. A parent
// that already descends from the tab is refused, which keeps the tree free of loops: if tab 0
// names 1 and tab 1 names 0, the first link is made and the second dropped.
void restore_parents(App& app, const SessionValues& saved, const TabBuffers& tabs)
{
    for (std::size_t tab = 0; tab < tabs.size(); ++tab) {
        DocBuffer* const buffer = find_buf(app, tabs[tab]);
        const std::optional<std::size_t> parent = saved.index(session_key("tabparent", tab), tabs.size());
        if (buffer && parent && !descends_from(app, tabs[*parent], buffer->id))
            buffer->parent = tabs[*parent];
    }
}

void restore_documents(App& app, const SessionValues& saved)
{
    // One slot for each saved tab; the numbers in `panetab` and `tabparent` are checked against
    // this size.
    TabBuffers tabs(saved.all("tab").size(), kNoBuffer);
    restore_tile(app, saved, kMainView, tabs);
    if (saved.is_set("split"))
        restore_tile(app, saved, kSplitView, tabs);
    std::vector<BufferId> order = restore_tabs(app, saved, tabs);
    restore_parents(app, saved, tabs);

    // Tabs that are open but not among the restored ones follow them, so that none is lost when
    // the list is replaced.
    for (const BufferId id : app.tabs)
        if (std::ranges::count(order, id) == 0)
            order.push_back(id);
    app.tabs = std::move(order);
    update_title(app);
}

// Needs the tiles' documents in place, since a saved comparison is computed at once.
void restore_split(App& app, const SessionValues& saved)
{
    if (!saved.is_set("split"))
        return;
    app.split = true;
    // `std::clamp` would let a NaN through, so it is excluded first.
    if (const std::optional<float> ratio = saved.number("split_ratio"); ratio && !std::isnan(*ratio))
        app.split_ratio = std::clamp(*ratio, kMinSplitRatio, kMaxSplitRatio);
    app.tile_axis = saved.text("tile_axis") == "rows" ? TileAxis::Rows : TileAxis::Columns;

    // A file without a mode means a trail. Comparing is not a tile mode of its own: it is the
    // independent mode with a flag set.
    const std::string mode = saved.text("tile_mode").value_or("trail");
    app.tile_mode = mode == "trail" ? TileMode::Trail : TileMode::Independent;
    app.tile_compare = mode == "compare";
    if (app.tile_compare)
        refresh_diff(app);
    focus_view(app, saved.is_set("focus") ? kSplitView : kMainView);
}

// Accepts exactly one digit from 0 to 3 and turns it into the tab of that number: "2" gives 2.
// Other text, or none, leaves the tab unchanged.
template <typename Tab>
void restore_explorer_tab(Tab& tab, const std::optional<std::string>& saved)
{
    if (saved && is_one_of(*saved, {"0", "1", "2", "3"}))
        tab = static_cast<Tab>(saved->front() - '0');
}

void restore_explorers(ExplorersState& explorers, const SessionValues& saved)
{
    // The saved text is reduced to a host name first; if none comes out, neither the directory nor
    // the chosen instance changes.
    if (const std::string host = lemmy_instance_host(saved.text("lemmy.instance").value_or(""));
        !host.empty()) {
        lemmy_directory_add_instance(host);
        explorers.lemmy_instance = host;
    }
    restore_explorer_tab(explorers.lemmy_tab, saved.text("lemmy.tab"));
    // Only these names are accepted, so a sort that the list lacks leaves the current one.
    if (const std::string sort = saved.text("lemmy.sort").value_or("");
        is_one_of(sort, {"Hot", "New", "Active", "TopDay", "TopWeek"}))
        explorers.lemmy_sort = sort;
    explorers.lemmy_this_server = saved.flag("lemmy.instance_only").value_or(explorers.lemmy_this_server);

    if (const std::string server = matrix_server_name(saved.text("matrix.server").value_or(""));
        !server.empty()) {
        matrix_directory_add_server(server);
        explorers.matrix_server = server;
    }
    restore_explorer_tab(explorers.matrix_tab, saved.text("matrix.tab"));
}

/// A window that comes back open. Without an `open` step its flag is set, and then `fill` runs.
struct Reopening {
    WindowKind kind;
    void (*fill)(App&) = nullptr;
    void (*open)(App&) = nullptr;
};

/// The player, the speech panel and the cookies stay closed.
constexpr Reopening kReopenings[] = {
    {.kind = WindowKind::VerticalTabs},
    {.kind = WindowKind::Help, .fill = ensure_help_doc},
    {.kind = WindowKind::HoverHelp, .open = toggle_hover_help},
    {.kind = WindowKind::Outline, .fill = refresh_outline},
    {.kind = WindowKind::Backlinks, .fill = refresh_backlinks},
    {.kind = WindowKind::Sitemap, .open = toggle_sitemap},
    {.kind = WindowKind::Page, .open = toggle_page_panel},
    {.kind = WindowKind::History},
    {.kind = WindowKind::Styles},
    {.kind = WindowKind::StyleManager},
    {.kind = WindowKind::Bookmarks},
    {.kind = WindowKind::Context},
    {.kind = WindowKind::Subscriptions},
    {.kind = WindowKind::Downloads},
    {.kind = WindowKind::Annotations},
    {.kind = WindowKind::Revisions},
    {.kind = WindowKind::NostrExplorer, .fill = refresh_nostr_catalogue},
    {.kind = WindowKind::LemmyExplorer},
    {.kind = WindowKind::MatrixExplorer},
    {.kind = WindowKind::Certificates, .open = [](App& app) { show_certificates(app, {}); }},
    {.kind = WindowKind::Identities, .open = show_identities},
    {.kind = WindowKind::RelatedSites},
};

// Opens the windows that the file marks as open. Those already open are skipped, which matters for
// the steps that toggle: a second toggle would close the window again.
void reopen_windows(App& app, const SessionValues& saved)
{
    for (const auto& [kind, fill, open] : kReopenings) {
        FloatWindow& window = app.tool(kind);
        if (window.open || !saved.is_set(session_key(window_traits(kind).name, "open")))
            continue;
        if (open)
            open(app);
        else
            window.open = true;
        // The filling comes after the flag is set, so the window already counts as open when its
        // content is made.
        if (fill)
            fill(app);
    }
    // Other names that a file may have for two of them.
    if (saved.is_set("recommendations.open"))
        app.tool(WindowKind::RelatedSites).open = true;
    if (saved.is_set("nostr-accounts.open"))
        show_identities(app, IdentitySection::Nostr);
}

// The order matters: placements are set before windows open, documents are there before the split
// compares them, and the windows whose content comes from the current page are reopened last.
void apply_session(App& app, const SessionValues& saved)
{
    restore_windows(app, saved);
    const auto visits = saved.all("visit");
    app.session_visits.assign(visits.begin(), visits.end());
    app.history_panel.this_tab = saved.is_set("history.current-tab");
    restore_documents(app, saved);
    restore_split(app, saved);
    // The bar is hidden only by a saved "0"; a file that says nothing shows it.
    app.tab_bar_visible = saved.text("tab-bar.visible") != "0";
    app.related_follow = saved.flag("related-sites.follow").value_or(app.related_follow);
    restore_explorers(app, saved);
    reopen_windows(app, saved);
    app.relayout = true;
}

// Whether a page is still on its way to this view. Fetches for other purposes do not count, as
// they do not replace the tile's document.
bool awaits_page(const FetchState& state, int view)
{
    return std::ranges::any_of(state.fetches, [view](const FetchJob& job) {
        return job.purpose == FetchPurpose::Navigate && job.view == view;
    });
}

}  // namespace

// A session file that cannot be read, as on a first run, leaves the application as it started,
// without a message.
void restore_session(App& app)
{
    const std::string path = session_path();
    const FileContents file = read_file(path);
    if (!file)
        return;
    // An unreadable session is reported and ends the restoring, but not the start of the program.
    try {
        apply_session(app, SessionValues(file.bytes));
        std::cerr << "session: restored from " << path << '\n';
    } catch (const UnreadableSession&) {
        std::cerr << "session: ignoring unreadable " << path << '\n';
    }
}

void apply_pending_scroll(App& app)
{
    // Read once: scrolling the first tile asks for a new layout, which must not cost the second its offset.
    const bool laid_out = !app.relayout;
    for (const int view : {kMainView, kSplitView}) {
        // Written as a negated comparison so that a NaN, like -1, counts as nothing pending. While
        // the tile's page is being fetched, the offset is kept for a later call.
        if (!(app.pending_scroll[view] >= 0) || awaits_page(app, view))
            continue;
        const double offset = std::exchange(app.pending_scroll[view], -1.0);
        const std::string page = std::exchange(app.pending_scroll_page[view], {});
        Pane& pane = app.panes[view];
        if (laid_out && find_buf(app, pane.buffer) && same_page(path_of(app, pane), page)) {
            // The page may be shorter than when it was saved: an offset of 900 with a furthest
            // scroll of 600 gives 600. Where the page is shorter than its tile, the inner bound
            // keeps the result from going below 0.
            pane.scroll_y = std::min(offset, std::max(pane_max_scroll(app, pane), 0.0));
            app.relayout = true;
        }
    }
}

}  // namespace quorvel::app

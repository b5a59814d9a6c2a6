/*
 * Turns the state of the tiles, tabs, docks and tool windows into one text and writes it to the
 * session file. `session_text` passes a single `SessionWriter` through the `write_` functions, and
 * both entry points build on it. `save_session` writes the text at once and keeps it in
 * `saved_session_text`, while `autosave_session` compares a fresh text with that copy and saves
 * only when they differ. Both do nothing under `no_save()`.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "app/hypertext/view_address.h"
#include "app/shell/app.h"
#include "app/shell/session.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "app/windows/float_window.h"
#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/user_dirs.h"
#include "hypertext/locator.h"
#include "services/remote_addresses.h"
#include "store/session_file.h"
#include "store/snapshot_refs.h"

namespace quorvel::app {
namespace {

constexpr Ticks kAutosaveIntervalMs = 1000;

// A kind that is not listed here gets no lines in the session text. The order is also the order of
// writing.
constexpr auto kSavedWindows = [] {
    using enum WindowKind;
    return std::array{Help,         Outline,       Backlinks,     Sitemap,       Page,
                      VerticalTabs, History,       Styles,        StyleManager,  Bookmarks,
                      Context,      Subscriptions, Downloads,     Media,         Speech,
                      Annotations,  Revisions,     NostrExplorer, LemmyExplorer, MatrixExplorer,
                      Certificates, Cookies,       Identities,    RelatedSites,  HoverHelp};
}();

/// The next run may start in another directory.
std::string absolute_if_local(const std::string& path)
{
    // Only a relative path needs the file system, which the autosave would otherwise ask every second.
    if (!looks_like_local_path(path) || std::filesystem::path(path).is_absolute() ||
        is_in_app_remote_url(path) || !path_exists(path))
        return path;
    std::error_code error;
    // This joins the path to the current directory without tidying it: in /home/a, "../x.md"
    // becomes "/home/a/../x.md". If the directory cannot be had, the path is kept as it was.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// Comparing takes precedence over `tile_mode`, so the mode beneath it is not saved while it is on.
std::string_view tile_mode_name(const ViewsState& views)
{
    if (views.tile_compare)
        return "compare";
    return views.tile_mode == TileMode::Trail ? "trail" : "independent";
}

void write_split(SessionWriter& out, const ViewsState& views)
{
    out.flag("split", views.split);
    out.number("split_ratio", views.split_ratio);
    out.text("tile_axis", views.tile_axis == TileAxis::Rows ? "rows" : "columns");
    out.text("tile_mode", tile_mode_name(views));
    // A value outside the two tiles is pulled to the nearer one, so the saved focus names a tile.
    out.integer("focus", std::clamp(views.last_tiled, kMainView, kSplitView));
}

// Writes nothing for a tile that is not shown, whose buffer is gone, or whose address does not fit
// on a line.
void write_tile(SessionWriter& out, App& app, int view)
{
    Pane& pane = app.panes[view];
    if (!view_live(app, view) || !find_buf(app, pane.buffer))
        return;
    std::string address = pane_address(app, pane);
    const std::string page = parse_locator(address).page;
    // Only the page at the front of the address is made absolute; the rest, which names the place
    // in it, stays. This relies on the parsed page being the address's own first characters.
    address.replace(0, page.size(), absolute_if_local(page));
    if (address.empty() || !fits_session_line(address))
        return;
    out.text(session_key("pane", view), address);
    out.offset(session_key("scroll", view), pane.scroll_y);
    // Written only when the pane has a value of its own, so a missing line differs from a saved
    // false.
    if (pane.reader)
        out.flag(session_key("reader", view), *pane.reader);
    if (pane.paged)
        out.flag(session_key("paged", view), *pane.paged);
}

// The address line is keyed by tab alone and repeats for each entry; the lines after it also carry
// the entry's number, which ties them to it. Details that are unset are left out.
void write_history_entry(SessionWriter& out, const NavHistoryEntry& entry, std::size_t tab,
                         std::size_t number)
{
    const auto key = [&](std::string_view name) { return session_key(name, tab, number); };
    out.text(session_key("tabnav", tab), entry.address);
    if (entry.visit_id != 0)
        out.integer(key("tabnavvisit"), entry.visit_id);
    out.offset(key("tabnavscroll"), entry.scroll);
    if (is_snapshot_id(entry.snapshot))
        out.text(key("tabnavsnap"), entry.snapshot);

    const NavLink& link = entry.link;
    // The three lines about the link are written together or not at all.
    if (link.target.empty() || !fits_session_line(link.target) || !fits_session_line(link.from))
        return;
    out.text(key("tabnavvia"), link.target);
    out.text(key("tabnavfrom"), link.from);
    out.text(key("tabnavlink"), std::to_string(link.node) + ' ' + std::to_string(link.span));
}

/// Entries are numbered as they are written, which is how the reader counts them.
void write_history(SessionWriter& out, const NavHistory& nav, std::size_t tab)
{
    if (nav.current < 0 || nav.current >= std::ssize(nav.entries))
        return;
    const auto fits = [](const NavHistoryEntry& entry) { return fits_session_line(entry.address); };
    // Counts only the entries before the current one that will be written, since skipped entries
    // take no number. With entries 0 to 4, the current one 3 and entry 1 too awkward for a line,
    // the position is 2, the number entry 3 receives below.
    out.integer(session_key("tabnavpos", tab),
                std::count_if(nav.entries.begin(), nav.entries.begin() + nav.current, fits));
    std::size_t number = 0;
    for (const NavHistoryEntry& entry : nav.entries)
        if (fits(entry))
            write_history_entry(out, entry, tab, number++);
}

// `tab` must equal the count of "tab" lines written before this one, as the other lines refer to
// the tab by that number.
void write_tab(SessionWriter& out, const DocBuffer& buffer, std::size_t tab)
{
    out.text("tab", absolute_if_local(buffer.path));
    out.text(session_key("tabidentity", tab), buffer.tab_identity);
    for (const std::int64_t visit : buffer.inherited)
        out.integer(session_key("tabinherited", tab), visit);
    write_history(out, buffer.nav, tab);
}

void write_tabs(SessionWriter& out, const App& app)
{
    // A buffer's index here is its tab number in the file. If the second of three tabs has no
    // path, the third is written as number 1.
    std::vector<BufferId> saved;
    for (const BufferId id : app.tabs) {
        const DocBuffer* const buffer = find_buf(app, id);
        if (buffer && !buffer->path.empty() && fits_session_line(buffer->path)) {
            write_tab(out, *buffer, saved.size());
            saved.push_back(id);
        }
    }
    // Writes no line for a buffer that was not saved, so no key points at a missing tab.
    const auto write_number_of = [&](const std::string& key, BufferId id) {
        if (const auto found = std::ranges::find(saved, id); found != saved.end())
            out.integer(key, found - saved.begin());
    };
    // A second pass, because a parent may stand later in the tab order than its child and has no
    // number until the first loop is over.
    for (std::size_t tab = 0; tab < saved.size(); ++tab) {
        const std::vector<BufferId> ancestors = buffer_ancestors(app, saved[tab]);
        // Takes the first ancestor that was saved, passing over those that were not: if C came
        // from B and B from A, and B has no path, C is written as a child of A.
        if (const auto nearest = std::ranges::find_first_of(ancestors, saved); nearest != ancestors.end())
            write_number_of(session_key("tabparent", tab), *nearest);
    }
    for (const int view : {kMainView, kSplitView})
        if (view_live(app, view))
            write_number_of(session_key("panetab", view), app.panes[view].buffer);
}

// Takes the interface scale out of a size, so that the file holds the same number at any scale:
// 150 pixels at 1.5 give 100, and 101 give 67. The scale must not be zero.
int unscaled(int pixels, float scale)
{
    return static_cast<int>(std::lround(static_cast<float>(pixels) / scale));
}

void write_panel_settings(SessionWriter& out, const App& app)
{
    out.text("lemmy.instance", app.lemmy_instance);
    out.integer("lemmy.tab", static_cast<int>(app.lemmy_tab));
    out.text("lemmy.sort", app.lemmy_sort);
    out.flag("lemmy.instance_only", app.lemmy_this_server);
    out.text("matrix.server", app.matrix_server);
    out.integer("matrix.tab", static_cast<int>(app.matrix_tab));
    out.flag("tab-bar.visible", app.tab_bar_visible);
    out.flag("related-sites.follow", app.related_follow);
}

// Rectangles are written without the interface scale; `share` goes out as it is. The window's name
// from its traits begins each key.
void write_window(SessionWriter& out, const FloatWindow& window, float scale)
{
    const std::string_view name = window_traits(window.kind).name;
    const auto write_rect = [&](std::string_view property, const Rect& rect) {
        out.integers(session_key(name, property), {unscaled(rect.x, scale), unscaled(rect.y, scale),
                                                   unscaled(rect.w, scale), unscaled(rect.h, scale)});
    };
    out.flag(session_key(name, "open"), window.open);
    out.integers(session_key(name, "dock"),
                 {static_cast<int>(window.dock), static_cast<int>(window.restore_dock), window.dock_order});
    out.number(session_key(name, "share"), window.share);
    out.flag(session_key(name, "shaded"), window.shaded);
    write_rect("geom", window.geom);
    write_rect("free", window.free_geom);
}

// The autosave compares whole texts, so whatever is added here must come out the same while the
// state is the same, or the file would be rewritten at each check.
std::string session_text(App& app)
{
    SessionWriter out;
    out.flag("history.current-tab", app.history_panel.this_tab);
    write_split(out, app);
    write_tile(out, app, kMainView);
    write_tile(out, app, kSplitView);
    write_tabs(out, app);
    for (const std::string& address : app.session_visits)
        out.text("visit", address);
    for (std::size_t dock = 0; dock < app.dock_sizes.size(); ++dock)
        out.integer(session_key("dock_w", dock), unscaled(app.dock_sizes[dock], app.ui_scale));
    write_panel_settings(out, app);
    for (const WindowKind kind : kSavedWindows)
        write_window(out, app.tool(kind), app.ui_scale);
    return out.contents();
}

/// While pages or restored offsets are still to come, the views are not yet what the person left.
bool session_settled(const App& app)
{
    // A preview fetch does not hold up the autosave.
    const auto is_preview = [](const FetchJob& job) { return job.purpose == FetchPurpose::Preview; };
    // A negative offset means that nothing is pending; 0 is a real offset still to be restored.
    return std::ranges::all_of(app.fetches, is_preview) &&
           std::ranges::none_of(app.pending_scroll, [](double offset) { return offset >= 0; });
}

}  // namespace

void save_session(App& app)
{
    if (no_save() || !ensure_dir(state_dir()))
        return;
    // The copy is what later autosaves compare against, so a save made from elsewhere also spares
    // them a needless write.
    app.saved_session_text = session_text(app);
    write_file_atomic(session_path(), app.saved_session_text);
}

void autosave_session(App& app)
{
    const Ticks now = now_ticks();
    // Runs on from a frame at least a second after the last check: after one at 5000, a frame at
    // 5999 returns and one at 6000 goes on.
    if (!app.session_autosave || no_save() || now - app.session_checked < kAutosaveIntervalMs)
        return;
    // A frame that answers a key, a button or the wheel is watched for, and the file's sync to the disk
    // could hold its picture back for longer than the frame itself takes; the next frame comes at once.
    if (app.answering_input)
        return;
    // Set only past the input test, so a frame put off for input leaves the check due. It is set
    // even if nothing gets written, which keeps the text from being built on every frame.
    app.session_checked = now;
    if (session_settled(app) && session_text(app) != app.saved_session_text)
        save_session(app);
}

}  // namespace quorvel::app

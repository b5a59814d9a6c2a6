/*
 * Keeps the tab strip, the tiles that show tabs, the closed tabs and the window title in step as
 * buffers come and go. Showing a tab runs through select_view_tab, which saves the outgoing page's
 * place, clears the pane and brings back the incoming page's place. A closed tab's record owns its
 * buffer, except while a window still shows it; remove_buffer hands the buffer to the record
 * later.
 */
#include "app/shell/tabs_and_titles.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include <SDL3/SDL_video.h>

#include "app/fetch/fetch_jobs.h"
#include "app/history/nav_history.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/view_address.h"
#include "app/library/drafts.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/left_place.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_hit_test.h"
#include "document/caret.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"
#include "hypertext/locator.h"
#include "services/remote_addresses.h"
#include "store/stored_addresses.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMaxClosedTabs = 10;

std::optional<std::size_t> tab_place(const BuffersState& state, BufferId id)
{
    const auto found = std::ranges::find(state.tabs, id);
    if (found == state.tabs.end())
        return std::nullopt;
    return found - state.tabs.begin();
}

/// Null while a step through the history is under way.
NavHistoryEntry* settled_entry(NavHistory& nav)
{
    const bool settled = nav.pending < 0 && nav.current >= 0 && nav.current < std::ssize(nav.entries);
    return settled ? &nav.entries[nav.current] : nullptr;
}

// Drops what belongs to the earlier document: its selection, layout and height hints would be
// wrong for the new one. return_to_place fills in the selection and scroll afterwards.
void start_afresh(App& app, int view, BufferId id)
{
    Pane& pane = app.panes[view];
    pane.buffer = id;
    reset_pane_locator(pane);
    pane.anchor = {};
    pane.sel = {};
    pane.scroll_y = 0;
    pane.layout = {};
    pane.height_hints = {};
    if (is_tile_slot(view))
        app.pending_scroll[view] = -1;
    reset_split_view(app);
}

void take_up(App& app, Pane& pane, const Selection& selection, double scroll, const LeftPlace& left)
{
    pane.sel = selection;
    pane.scroll_y = scroll;
    return_to_left_place(app, pane, left, scroll);
}

void return_to_place(App& app, int view)
{
    Pane& pane = app.panes[view];
    NavHistory& nav = view_nav(app, view);
    // The tab's history keeps the place of whichever tile showed the page last; the tile's own comes first.
    const std::optional<TileLeftPlace> own = take_tile_place(app, view);
    // A settled entry supplies the place; without a current entry the buffer's unrecorded place
    // does. During a pending step with a current entry neither branch runs, and the pane keeps the
    // state that start_afresh gave it.
    if (const NavHistoryEntry* const settled = settled_entry(nav)) {
        const NavHistoryEntry entry = *settled;
        // The address goes first, so that a remembered place overrides where it leads.
        if (const Locator locator = parse_locator(entry.address); !locator.cuts.empty() || locator.point)
            apply_locator(app, view, locator);
        // A tab that is shown for the first time has no position yet, and stays where its address leads.
        if (own)
            take_up(app, pane, own->selection, own->scroll, own->left);
        else if (entry.selection.active.node != kNoNode || entry.scroll > 0)
            take_up(app, pane, entry.selection, entry.scroll, entry.left);
    } else if (nav.current < 0) {
        DocBuffer* const buffer = find_buf(app, pane.buffer);
        // Taken out of the buffer even when the tile's own place wins, so it cannot be applied
        // again later.
        const std::optional<UnrecordedPlace> place =
            buffer ? std::exchange(buffer->unrecorded_place, {}) : std::nullopt;
        if (own)
            take_up(app, pane, own->selection, own->scroll, own->left);
        else if (place)
            take_up(app, pane, place->selection, place->scroll, place->left);
        if (!path_of(app, pane).empty())
            push_nav_history(app, view, pane_address(app, pane));
    }
    ensure_valid_caret(doc_of(app, pane), pane.sel.active);
    ensure_valid_caret(doc_of(app, pane), pane.sel.anchor);
}

void close_windows_of(App& app, BufferId id)
{
    // Searches afresh on each turn, since erasing a window can leave pointers to others stale. The
    // view number is copied because `window` cannot be relied on once the erasing starts.
    while (const FloatWindow* const window = window_showing(app, id)) {
        const int view = window->view;
        release_view(app, view);
        std::erase_if(app.soft_windows, [view](const FloatWindow& open) { return open.view == view; });
    }
}

/// Removes a buffer from the program and hands it over.
std::optional<DocBuffer> take_buffer(App& app, BufferId id)
{
    const auto place = std::ranges::find(app.buffers, id, &DocBuffer::id);
    if (place == app.buffers.end())
        return std::nullopt;
    stash_draft(app, id);
    close_windows_of(app, id);
    // Children pass to the removed buffer's own parent: if A opened B and B opened C, removing B
    // leaves C under A.
    for (DocBuffer& other : app.buffers)
        if (other.parent == id)
            other.parent = place->parent;
    leave_tab(app, id);

    DocBuffer taken = std::move(*place);
    app.buffers.erase(place);
    update_title(app);
    return taken;
}

void reopen_tab(App& app, ClosedTab closed)
{
    // Without a buffer in the record, the tab was closed while a window still showed it, and
    // restore_closed_tab has checked that app.buffers still holds it.
    if (closed.buffer) {
        if (!find_buf(app, closed.buffer->parent))
            closed.buffer->parent = kNoBuffer;
        app.buffers.push_back(std::move(*closed.buffer));
    }
    // The strip may have become shorter: a tab closed at place 5 goes to the end when only 3 are
    // left.
    app.tabs.insert(std::next(app.tabs.begin(), std::min(closed.place, app.tabs.size())), closed.id);
    focus_view(app, app.last_tiled);
    select_view_tab(app, app.last_tiled, closed.id);

    const DocBuffer& buffer = buf(app, closed.id);
    const bool being_fetched = std::ranges::count(app.fetches, closed.id, &FetchJob::buffer) > 0;
    if (buffer.read_only && !buffer.path.empty() && !being_fetched)
        start_fetch(app, FetchPurpose::BackgroundTab, kNoView, buffer.path, false, closed.id);
}

int tile_showing(const ViewsState& views, BufferId id)
{
    for (const int view : {kSplitView, kMainView})
        if (views.panes[view].buffer == id)
            return view;
    return kNoView;
}

/// "host/.../last" for an address with a deeper path, in at most forty bytes.
std::string short_address(std::string_view address)
{
    constexpr std::size_t kMaxBytes = 40;
    constexpr std::string_view kDots = "...";
    if (const auto halves = split_once(address, "://"))
        address = halves->after;
    while (address.size() > 1 && address.ends_with('/'))
        address.remove_suffix(1);

    // The address "host/a/b/c/" has lost its last slash by now, and with its first and last
    // slashes apart it becomes "host/.../c". A bare "host" or "host/a" has no middle to drop and
    // stays whole.
    const std::size_t first = address.find('/');
    const std::size_t last = address.rfind('/');
    const std::string label = first == last
                                  ? std::string(address)
                                  : concat({address.substr(0, first + 1), kDots, address.substr(last)});
    return label.size() > kMaxBytes ? elide_bytes(label, kMaxBytes - kDots.size(), kDots) : label;
}

std::string path_name(std::string_view path)
{
    return is_in_app_remote_url(path) ? short_address(path) : path_title(path);
}

/// With `names`, what a path names is kept there.
std::string buffer_name(const DocBuffer& buffer, StringMap<std::string>* names)
{
    constexpr std::size_t kShownDigits = 8;
    const std::string& path = buffer.path;
    if (path.empty())
        return "untitled";
    if (is_stored_original_address(path))
        return "Original (read-only)";
    if (is_stored_revision_address(path))
        return concat({"Revision ", after_last(path, ':').substr(0, kShownDigits)});
    // Read from the buffer each time and kept out of `names`, since the title is not worked out
    // from the path.
    if (is_stored_document_address(path))
        return buffer.stored_title.empty() ? "untitled" : buffer.stored_title;
    constexpr std::size_t kKeptNames = 1024;
    return names ? remembered(*names, path, kKeptNames, [&] { return path_name(path); }) : path_name(path);
}

std::string tab_label(const App& app, BufferId id, StringMap<std::string>* names)
{
    const DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return "?";
    return buffer->new_tab ? "New Tab" : concat({buffer->dirty ? "*" : "", buffer_name(*buffer, names)});
}

}  // namespace

void insert_tab(App& app, BufferId id, BufferId opener)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer || tab_place(app, id))
        return;
    // Refused when the opener already descends from this buffer, as the parent links would then
    // form a ring.
    if (opener != kNoBuffer && !descends_from(app, opener, id))
        buffer->parent = opener;
    // Starts at the opener's tab and passes over its descendants: with tabs P, C and X, where C
    // came from P, a new child of P lands between C and X. If the opener has no tab, the new one
    // goes last.
    const auto after_family = std::find_if_not(std::ranges::find(app.tabs, opener), app.tabs.end(),
                                               [&](BufferId tab) { return descends_from(app, tab, opener); });
    app.tabs.insert(after_family, id);
}

void select_view_tab(App& app, int view, BufferId id)
{
    if (!is_view_slot(view))
        return;
    revert_split_preview(app);
    if (DocBuffer* const buffer = find_buf(app, id); buffer && view_live(app, view))
        buffer->unseen = false;
    if (app.panes[view].buffer == id)
        return;

    // These two must see the pane before start_afresh clears it; return_to_place needs the new
    // buffer already set in the pane.
    remember_left_place(app, view);
    keep_tile_place(app, view);
    start_afresh(app, view, id);
    retarget_fetches(app);
    return_to_place(app, view);
    app.relayout = true;
    update_title(app);
}

void leave_tab(App& app, BufferId id)
{
    // A buffer without a tab still goes through, because a tile may show it; the tile then gets
    // the first tab.
    const std::size_t place = tab_place(app, id).value_or(0);
    std::erase(app.tabs, id);
    // The strip must not stay empty, or size() - 1 below would wrap around.
    if (app.tabs.empty())
        app.tabs.push_back(add_untitled_buffer(app));

    // The tab that slid into the gap, or the new last one: from A, B, C, taking B gives C and
    // taking C gives B.
    const BufferId next = app.tabs[std::min(place, app.tabs.size() - 1)];
    for (const int view : {kMainView, kSplitView})
        if (const BufferId shown = app.panes[view].buffer; shown == id || !find_buf(app, shown))
            select_view_tab(app, view, next);
    app.relayout = true;
    update_title(app);
}

void drop_buffer(App& app, BufferId id)
{
    take_buffer(app, id);
}

void remove_buffer(App& app, BufferId id)
{
    // Must be read first, since take_buffer removes the tab.
    const bool had_tab = tab_place(app, id).has_value();
    std::optional<DocBuffer> taken = take_buffer(app, id);
    const auto record = std::ranges::find(app.closed_tabs, id, &ClosedTab::id);
    // Fills the record that close_tab left without a buffer because a window still showed it. A
    // buffer that had a tab until now is not kept.
    if (taken && !had_tab && record != app.closed_tabs.end())
        record->buffer = std::move(taken);
}

void close_tab(App& app, BufferId id)
{
    const std::optional<std::size_t> place = tab_place(app, id);
    if (!place)
        return;
    ClosedTab closed{.id = id, .place = *place};
    // The window still needs the buffer, so only the tab goes and the record holds just the id and
    // place.
    if (window_showing(app, id))
        leave_tab(app, id);
    else
        closed.buffer = take_buffer(app, id);

    std::erase_if(app.closed_tabs, [id](const ClosedTab& older) { return older.id == id; });
    // The oldest record is at the front; dropping it before the push keeps the list at ten at
    // most.
    if (app.closed_tabs.size() >= kMaxClosedTabs)
        app.closed_tabs.erase(app.closed_tabs.begin());
    app.closed_tabs.push_back(std::move(closed));
}

bool restore_closed_tab(App& app)
{
    while (!app.closed_tabs.empty()) {
        ClosedTab closed = std::move(app.closed_tabs.back());
        app.closed_tabs.pop_back();
        // A record is stale when its buffer has a tab again, or when the buffer is neither in the
        // record nor in app.buffers. Stale ones are dropped and the search goes on to older ones.
        if (!tab_place(app, closed.id) && (closed.buffer || find_buf(app, closed.id))) {
            reopen_tab(app, std::move(closed));
            return true;
        }
    }
    return false;
}

void tear_tab(App& app, BufferId id, int x, int y)
{
    const DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return;
    if (raise_window_of(app, id)) {
        leave_tab(app, id);
        return;
    }
    const int source = tile_showing(app, id);
    FloatWindow* const window = new_doc_window(app, id);
    if (!window)
        return;
    const int view = window->view;
    // Centres the window on the drop point without passing the left edge: at x 100, a width of 400
    // gives 100 - 200, raised to 0. The top stays below the chrome.
    window->geom.x = window->free_geom.x = std::max(0, x - window->geom.w / 2);
    window->geom.y = window->free_geom.y = std::max(static_cast<int>(app.chrome_top_h), y - help_title_h / 2);
    if (source != kNoView)
        carry_view_state(app.panes[view], app.panes[source]);
    app.panes[view].nav = buffer->nav;
    // Comes after the pane's state was carried over, because this can turn the source tile to
    // another tab and clear its pane.
    leave_tab(app, id);

    if (const Dock dock = compute_dock_zone(app, x, y); dock != Dock::Floating)
        dock_window(app, *window, dock, x, y);
    else
        snap_soft_geom(app, window->geom.x, window->geom.y, window->geom.w, window->geom.h);
    focus_view(app, view);
    flash_status(app, "Tab moved to a window");
}

void open_browse(App& app, const std::string& path, std::string_view title)
{
    if (!path_exists(path.starts_with(kDataScheme) ? data_address_path(path) : path)) {
        std::cerr << "Cannot open in window: " << path << '\n';
        return;
    }
    const BufferId id = ensure_buffer(app, path);
    if (raise_window_of(app, id))
        return;
    if (FloatWindow* const window = new_doc_window(app, id)) {
        window->title = title;
        std::cout << "Software window: " << path << '\n';
    }
}

std::string path_title(std::string_view path)
{
    // "notes/readme.txt" gives "readme.txt". "notes/" has no file name, so its parent part gives
    // "notes/". A bare "/" has neither and comes back as it was passed in.
    const std::filesystem::path file = strip_prefix(path, kDataScheme).value_or(path);
    if (file.has_filename())
        return file.filename().string();
    const std::filesystem::path folder = file.parent_path();
    return folder.has_filename() ? folder.filename().string() + '/' : std::string(path);
}

std::string buffer_tab_label(const App& app, BufferId id)
{
    return tab_label(app, id, nullptr);
}

std::string buffer_tab_label(const App& app, BufferId id, StringMap<std::string>& names)
{
    return tab_label(app, id, &names);
}

void update_title(App& app)
{
    std::string title = "quorvel";
    if (!app.buffers.empty())
        title += " — " + buffer_tab_label(app, app.buffers.front().id);
    if (app.buffers.size() > 1)
        title += concat({" (+", std::to_string(app.buffers.size() - 1), " more)"});
    // Setting it again would have the window manager draw the same title again.
    if (const char* const shown = SDL_GetWindowTitle(app.window); !shown || title != shown)
        SDL_SetWindowTitle(app.window, title.c_str());
}

}  // namespace quorvel::app

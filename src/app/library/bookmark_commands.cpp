/*
 * Finds and changes bookmarks while keeping the lists in memory, the stored file and the snapshot
 * pins in step. A change first calls begin_change, which waits for the start's reading and takes
 * in what another copy has written; only then may it look up its bookmark, because a reload
 * replaces the list. It then edits the lists, raises bookmark_generation and stores them. Lookups
 * use an index of hashes that is rebuilt once the generation has moved on, so an edit that did not
 * raise it would leave the index pointing at wrong places.
 */
#include "app/library/bookmark_commands.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "app/history/visit_recording.h"
#include "app/hypertext/view_address.h"
#include "app/shell/app.h"
#include "app/shell/frame_loop.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "store/bookmark_folders.h"
#include "store/bookmarks_file.h"
#include "store/database.h"
#include "store/input_history.h"
#include "store/snapshot_refs.h"

namespace quorvel::app {
namespace {

constexpr Ticks kSharedStateInterval = 1000;

std::size_t address_hash(std::string_view address)
{
    return std::hash<std::string_view>{}(address);
}

/// The place of the first bookmark whose address is this one, as written or once both are made canonical;
/// none when there is no such bookmark.
std::optional<std::size_t> first_bookmark(const App& app, const std::string& address)
{
    const BookmarkAnswers& answers = bookmark_answers(app);
    std::optional<std::size_t> first;
    const auto look = [&](const std::vector<HashedBookmark>& hashed, std::string_view key, const auto& same) {
        // The binary search relies on the sorting in bookmark_answers. Different addresses can
        // share a hash, so each candidate's address is still compared.
        const auto range = std::ranges::equal_range(hashed, address_hash(key), {}, &HashedBookmark::hash);
        for (const HashedBookmark& candidate : range)
            if ((!first || candidate.index < *first) && same(app.bookmarks[candidate.index]))
                first = candidate.index;
    };
    look(answers.by_address, address, [&](const Bookmark& bookmark) { return bookmark.address == address; });
    const std::string canonical = canonical_address(address);
    // This second look can replace the result of the first: if bookmark 5 has the address as
    // written and bookmark 2 matches only in canonical form, 2 is the answer.
    look(answers.by_canonical, canonical,
         [&](const Bookmark& bookmark) { return canonical_address(bookmark.address) == canonical; });
    return first;
}

// The iterator holds only until the list next changes, so it must be fetched after begin_change.
auto bookmark_it(App& app, const std::string& address)
{
    const std::optional<std::size_t> at = first_bookmark(app, address);
    return at ? app.bookmarks.begin() + static_cast<std::ptrdiff_t>(*at) : app.bookmarks.end();
}

void take_in(App& app, StoredBookmarks stored)
{
    // Equal lists leave the generation alone, so the index built for them stays in use.
    if (stored.bookmarks == app.bookmarks && stored.folders == app.bookmark_folders)
        return;
    app.bookmarks = std::move(stored.bookmarks);
    app.bookmark_folders = std::move(stored.folders);
    ++app.bookmark_generation;
    sync_bookmark_pins(app);
}

/// The start's reading tells the snapshot store its pins even when the file holds no bookmarks.
void take_in_first(App& app, StoredBookmarks stored)
{
    const std::uint64_t generation = app.bookmark_generation;
    take_in(app, std::move(stored));
    // An unchanged generation means that take_in returned early, before it had synced the pins.
    if (app.bookmark_generation == generation)
        sync_bookmark_pins(app);
}

void reload_bookmarks(App& app)
{
    // The start's reading is finished first, so that its older result cannot be taken in later
    // over the newer one.
    await_read_bookmarks(app);
    if (ending_asked())
        return;
    // Given up, the lists stay as they are, and the file unread, so that nothing replaces it.
    BookmarksReading reading = start_reading_bookmarks();
    if (std::optional<StoredBookmarks> stored = reading.wait(ending_asked))
        take_in(app, std::move(*stored));
}

/// Every change rewrites the whole file, and so must begin from what another running copy has put there, and
/// from the whole list that the start is still reading.
void begin_change(App& app)
{
    await_read_bookmarks(app);
    if (!no_save() && bookmarks_changed_on_disk())
        reload_bookmarks(app);
}

void store_folder_changes(App& app, const std::string& message)
{
    // A caller may have named a folder only in a bookmark, as move_bookmark does, so the folder
    // list is worked out again before it is stored. Unlike adding and removing a bookmark, this
    // leaves the snapshot pins as they are.
    app.bookmark_folders = bookmark_folder_list(app.bookmarks, app.bookmark_folders);
    ++app.bookmark_generation;
    // When storing fails, the change stays in memory and the message says so.
    const bool stored = store_bookmark_changes(app.bookmark_folders, app.bookmarks);
    flash_status(app, stored ? message : message + " (could not persist to disk)");
}

/// The snapshot that an address names, or else the one in which some view shows its page.
std::string snapshot_to_pin(App& app, const std::string& address)
{
    if (const auto reference = parse_snapshot_ref(address))
        return reference->id;
    const std::string page = parse_locator(live_address(address)).page;
    // Goes from the focused view outward, so if two views show the page from different snapshots,
    // the one nearer to the focus decides. Only the page part of the addresses is compared.
    // Placeholders and buffers without a snapshot are passed over, and an empty result leaves the
    // bookmark without a pin.
    for (const int view : views_from_focused(app)) {
        Pane& pane = view_pane(app, view);
        const DocBuffer* const buffer = find_buf(app, pane.buffer);
        if (buffer && !buffer->placeholder && !buffer->observation.snapshot_id.empty() &&
            parse_locator(pane_address(app, pane)).page == page)
            return buffer->observation.snapshot_id;
    }
    return {};
}

}  // namespace

// The pointer leads into app.bookmarks and is good only until that list changes.
const Bookmark* find_bookmark(const App& app, const std::string& address)
{
    const std::optional<std::size_t> at = first_bookmark(app, address);
    return at ? &app.bookmarks[*at] : nullptr;
}

// The index is a cache inside the app, so even a lookup through a const App may rebuild it. It
// keeps places in the list, not bookmarks.
BookmarkAnswers& bookmark_answers(const App& app)
{
    BookmarkAnswers& answers = app.bookmark_answers;
    // The generation alone is not enough: an index that was never built could carry the same
    // number as the list.
    if (answers.known && answers.generation == app.bookmark_generation)
        return answers;
    answers = {.generation = app.bookmark_generation, .known = true};
    answers.by_address.reserve(app.bookmarks.size());
    answers.by_canonical.reserve(app.bookmarks.size());
    for (std::size_t index = 0; index < app.bookmarks.size(); ++index) {
        const std::string& address = app.bookmarks[index].address;
        answers.by_address.push_back({address_hash(address), index});
        // Canonical forms are made here once for the whole list, so a lookup makes them only for
        // its own address and for candidates with an equal hash.
        answers.by_canonical.push_back({address_hash(canonical_address(address)), index});
    }
    std::ranges::sort(answers.by_address);
    std::ranges::sort(answers.by_canonical);
    return answers;
}

bool is_bookmarked(const App& app, const std::string& address)
{
    return !address.empty() && first_bookmark(app, address).has_value();
}

void add_bookmark(App& app, Bookmark bookmark)
{
    if (bookmark.address.empty())
        return flash_status(app, "Nothing to bookmark (no path/URL)");
    begin_change(app);
    // Asked only after begin_change, since another copy may have added the same address in the
    // meantime.
    if (is_bookmarked(app, bookmark.address))
        return flash_status(app, "Already bookmarked");
    if (bookmark.snap.empty())
        bookmark.snap = snapshot_to_pin(app, bookmark.address);

    // Built before the bookmark is moved into the list, which leaves its strings unspecified.
    const std::string label = bookmark.quote.empty() ? bookmark.address : "“" + bookmark.quote + "”";
    app.bookmarks.push_back(std::move(bookmark));
    app.bookmark_folders = bookmark_folder_list(app.bookmarks, app.bookmark_folders);
    ++app.bookmark_generation;
    sync_bookmark_pins(app);
    flash_status(app, store_bookmark_add(app.bookmarks) ? "Bookmarked " + label
                                                        : "Bookmark added (could not persist to disk)");
}

void remove_bookmark(App& app, const std::string& address)
{
    if (address.empty())
        return;
    const std::string wanted = address;  // May be a bookmark's own, which a reload replaces.
    begin_change(app);
    const auto found = bookmark_it(app, wanted);
    if (found == app.bookmarks.end())
        return flash_status(app, "Not in bookmarks");
    app.bookmarks.erase(found);
    ++app.bookmark_generation;
    sync_bookmark_pins(app);
    flash_status(app, store_bookmark_remove(app.bookmarks) ? "Removed bookmark"
                                                           : "Bookmark removed (could not persist to disk)");
}

void move_bookmark(App& app, const std::string& address, const std::string& folder)
{
    begin_change(app);
    const auto found = bookmark_it(app, address);
    const std::string target = normalize_bookmark_folder(folder);
    // A bookmark that is already in the folder ends here too, so the file is not rewritten for
    // nothing.
    if (found == app.bookmarks.end() || found->folder == target)
        return;
    found->folder = target;
    store_folder_changes(app,
                         target.empty() ? "Moved bookmark to the top level" : "Moved bookmark to " + target);
}

void retitle_bookmark(App& app, const std::string& address, const std::string& title)
{
    begin_change(app);
    const auto found = bookmark_it(app, address);
    std::string spaced = title;
    // Control characters become spaces, so a tab or line break inside a title turns into one
    // space. The byte is taken as unsigned because a UTF-8 byte such as 0xC3 could otherwise be
    // negative, count as less than a space and be overwritten.
    std::ranges::replace_if(
        spaced, [](unsigned char byte) { return byte < ' '; }, ' ');
    if (found == app.bookmarks.end() || found->title == trimmed(spaced))
        return;
    found->title = trimmed(spaced);
    store_folder_changes(app, "Renamed bookmark");
}

void create_bookmark_folder(App& app, const std::string& path)
{
    const std::string folder = normalize_bookmark_folder(path);
    // An empty path stands for the top level, which needs no creating.
    if (folder.empty())
        return;
    begin_change(app);
    if (std::ranges::find(app.bookmark_folders, folder) != app.bookmark_folders.end())
        return flash_status(app, "Folder " + folder + " exists");
    app.bookmark_folders.push_back(folder);
    store_folder_changes(app, "New folder " + folder);
}

void move_bookmark_folder(App& app, const std::string& from, const std::string& to)
{
    const std::string source = normalize_bookmark_folder(from);
    const std::string target = normalize_bookmark_folder(to);
    // Compared after normalizing and before begin_change, so a move to the same place costs no
    // reading of the file.
    if (source == target)
        return;
    begin_change(app);
    if (!bookmark_folder_move(app.bookmarks, app.bookmark_folders, source, target))
        return flash_status(app, "Cannot move a folder into itself");
    // With the same parent only the last part of the path differs, which is reported as a rename;
    // anything else is a move, including one to the top level.
    if (!target.empty() && bookmark_folder_parent(source) == bookmark_folder_parent(target))
        store_folder_changes(app, concat({"Renamed folder to ", bookmark_folder_leaf(target)}));
    else
        store_folder_changes(app, "Moved folder to " + (target.empty() ? "top level" : target));
}

void remove_bookmark_folder(App& app, const std::string& path)
{
    begin_change(app);
    std::vector<std::uint32_t> moved;
    bookmark_folder_remove(app.bookmarks, app.bookmark_folders, path, &moved);
    store_folder_changes(app,
                         concat({"Removed folder ", path, moved.empty() ? "" : " (its bookmarks moved up)"}));
}

// Does not wait: while the reading is still going on, the lists stay as they are and a later call
// can take the result.
void take_read_bookmarks(App& app)
{
    if (std::optional<StoredBookmarks> stored = app.bookmarks_reading.take_if_read())
        take_in_first(app, std::move(*stored));
}

// The waiting counterpart of take_read_bookmarks. The wait is given up once the program is asked
// to end, and the lists then stay as they are.
void await_read_bookmarks(App& app)
{
    if (!app.bookmarks_reading.pending())
        return;
    if (std::optional<StoredBookmarks> stored = app.bookmarks_reading.wait(ending_asked))
        take_in_first(app, std::move(*stored));
}

void leave_bookmarks_to_the_end(App& app)
{
    struct Left {
        std::vector<Bookmark> bookmarks;
        std::vector<std::string> folders;
        BookmarkAnswers answers;
    };
    // Never destroyed, and so still reachable as the process ends: hundreds of thousands of strings freed
    // one by one would hold an end up for a large part of a second.
    static Left& left = *new Left;
    // Empties only the lists in memory; neither the file nor the pins are touched. Storing the
    // lists after this would write them out empty.
    left = {std::exchange(app.bookmarks, {}), std::exchange(app.bookmark_folders, {}),
            std::exchange(app.bookmark_answers, {})};
    ++app.bookmark_generation;
}

void sync_bookmark_pins(App& app)
{
    // The whole set is handed over each time, not the difference, so this must run after any
    // change to which snapshots the bookmarks name. Two bookmarks of one snapshot put its id in
    // twice.
    std::vector<std::string> pins;
    for (const Bookmark& bookmark : app.bookmarks)
        if (!bookmark.snap.empty())
            pins.push_back(bookmark.snap);
    database()->snapshot_set_pins("bookmark", pins);
}

void poll_shared_state(App& app)
{
    const PromptState& prompt = app.prompt;
    // The input histories are replaced below, so nothing is reloaded while a prompt is open,
    // except for a find prompt that is not being typed into.
    const bool asking = prompt.kind != PromptKind::None && (!is_find_prompt(prompt.kind) || prompt.typing);
    const Ticks now = now_ticks();
    if (asking || now - app.shared_state_checked < kSharedStateInterval)
        return;
    // Noted even when nothing turns out to have changed, so the database is asked at most once per
    // interval: after a check at 5000, the next comes at 6000 or later.
    app.shared_state_checked = now;
    // The order matters: during the start's reading the database is not asked at all, so no change
    // is reported here and then dropped; a later poll asks.
    if (app.bookmarks_reading.pending() || !database()->statedb_changed_elsewhere())
        return;
    history_changed(app);
    reload_bookmarks(app);
    app.url_hist = stored_input_history("url");
    app.path_hist = stored_input_history("path");
}

}  // namespace quorvel::app

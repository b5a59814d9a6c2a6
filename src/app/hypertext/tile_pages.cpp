/*
 * Moves pages between the tiles and edits the list of levels that records them. A negative
 * `split_level` stands for no level, and a negative `current` for a level without a page. The
 * level and page pointers handed out here point into vectors, so they must not be kept across
 * `note_page`, which shrinks and grows these.
 */
#include "app/hypertext/tile_pages.h"

#include <utility>

#include "app/hypertext/split_history.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/left_place.h"
#include "app/views/placement.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

SplitHistoryEntry entry_for(std::string path)
{
    SplitHistoryEntry entry;
    entry.path = std::move(path);
    return entry;
}

}  // namespace

const std::string& tile_path(App& app, int view)
{
    return path_of(app, view_pane(app, view));
}

void set_pane_view(App& app, int view, BufferId buffer, Selection selection, double scroll)
{
    Pane& pane = view_pane(app, view);
    pane.buffer = buffer;
    // The layout and height hints were made for the former buffer, so they go before the position
    // is restored.
    pane.layout = {};
    pane.height_hints = {};
    restore_position(app, pane, selection, scroll);
}

void carry_page(App& app, int from, int to)
{
    Pane& source = view_pane(app, from);
    // The other tile may be of another width, where the scroll offset alone would show other text.
    const ViewAnchor place = place_in_sight(app, source);
    set_pane_view(app, to, source.buffer, source.sel, source.scroll_y);
    // Set last, so that the text at the top decides over the offset just restored.
    view_pane(app, to).anchor = place;
}

void move_page(App& app, int from, int to)
{
    // Looked up before the carrying, which overwrites the tile's buffer.
    const DocBuffer* const displaced = find_buf(app, view_pane(app, to).buffer);
    carry_page(app, from, to);
    // A page with unsaved changes, or one that a third view shows, is not sent across; both tiles
    // then show the carried page. One that is sent starts at its top, with no selection.
    if (displaced && !displaced->dirty && !shown_anywhere_else(app, displaced->id, from))
        set_pane_view(app, from, displaced->id, {}, 0);
}

void remember_tile_place(App& app, int view)
{
    SplitHistoryLevel* const level = current_split_level(app);
    // While a preview shows in the right tile, its page keeps the place that it had before.
    const bool shown = view == kMainView || !app.preview_active;
    SplitHistoryEntry* const entry =
        view == kMainView ? (level ? &level->source : nullptr) : current_split_page(app);
    // A tile with a restore pending has not reached its place yet, and the entry's is the better
    // one.
    if (!entry || !shown || app.split_restore[view] || tile_path(app, view) != entry->path)
        return;
    Pane& pane = view_pane(app, view);
    entry->selection = pane.sel;
    entry->scroll = pane.scroll_y;
    // Kept only here; the sync at every frame stores just the selection and the offset.
    entry->left = leave_place(app, pane, entry->scroll);
}

void remember_tile_places(App& app)
{
    for (const int view : {kMainView, kSplitView})
        remember_tile_place(app, view);
}

void return_to_tile_place(App& app, int view, const SplitHistoryEntry& entry)
{
    Pane& pane = view_pane(app, view);
    restore_position(app, pane, entry.selection, entry.scroll);
    return_to_left_place(app, pane, entry.left, entry.scroll);
}

SplitHistoryLevel* current_split_level(App& app)
{
    return app.split_level < 0 ? nullptr : &app.split_levels[app.split_level];
}

SplitHistoryEntry* current_split_page(App& app)
{
    SplitHistoryLevel* const level = current_split_level(app);
    return level && level->current >= 0 ? &level->pages[level->current] : nullptr;
}

void seed_history(App& app)
{
    if (!app.split_levels.empty())
        return;
    // The right tile's page is current at once, so a fresh history stands at position 1 of 1.
    app.split_levels.push_back(
        {entry_for(tile_path(app, kMainView)), {entry_for(tile_path(app, kSplitView))}, 0});
    app.split_level = 0;
}

void note_page(App& app, int view, std::string path, Repeat repeat)
{
    if (path.empty())
        return;
    seed_history(app);
    // Entries are matched with the tiles by plain comparison of paths, so another spelling of the
    // page shown is replaced by the tile's own.
    if (const std::string& shown = tile_path(app, view); same_page(parse_locator(path).page, shown))
        path = shown;
    SplitHistoryLevel& level = *current_split_level(app);
    const SplitHistoryEntry* const current = view == kMainView ? &level.source : current_split_page(app);
    if (repeat == Repeat::Skip && current && current->path == path)
        return;

    // Drops what lay ahead: with four pages and `current` 1, two remain, and with -1 none.
    // Shrinking the levels next does not move them, so `level` stays valid.
    level.pages.resize(level.current + 1);
    app.split_levels.resize(app.split_level + 1);
    if (view == kMainView) {
        // This may move the levels, so `level` is not used after it.
        app.split_levels.push_back({entry_for(std::move(path)), {}, -1});
        ++app.split_level;
    } else {
        level.pages.push_back(entry_for(std::move(path)));
        // Taking the href empties it, so one link names one page.
        level.pages.back().href = std::exchange(app.split_pending_href, {});
        ++level.current;
    }
    // Tells `set_trail` that something was noted, even if the path is the same as before.
    ++app.split_serial;
}

}  // namespace quorvel::app

/*
 * Keeps one history for two tiles as a list of levels, each with the left tile's page as its
 * source and the right tile's pages opened beside it. `split_level` and the level's `current` mark
 * the place, and a step or jump moves these marks before it shows the entries they point to. A
 * navigation may land later than the step that asked for it, so `split_restore` keeps a tile from
 * overwriting the saved place of an entry until the tile has been put there. The update at every
 * frame does the waiting part: it saves places, restores pending ones and drops a trail that the
 * tiles no longer bear out.
 */
#include "app/hypertext/split_history.h"

#include <algorithm>
#include <cstdlib>

#include "app/fetch/fetch_jobs.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/tile_pages.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/placement.h"
#include "app/views/side_panels.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

// The href functions return references, so their empty answer has to outlive the call.
const std::string kNoLink;

/// A level without a page is still one place to step to.
int positions_in(const SplitHistoryLevel& level)
{
    return std::max(static_cast<int>(level.pages.size()), 1);
}

bool marks_trail(const App& app)
{
    // During a preview the right tile need not show the page of the trail's link, so no mark is
    // given.
    return split_browsing(app) && !app.preview_active;
}

bool navigating(const App& app, int view)
{
    // Only a fetch that navigates counts; one for another purpose holds back neither the restoring
    // of a place nor the trail.
    const FetchJob* const job = pane_fetch(app, view);
    return job && job->purpose == FetchPurpose::Navigate;
}

void sync_entry(App& app, int view, SplitHistoryEntry& entry)
{
    // A tile that shows another page, perhaps because this one is still on its way, has no place
    // that belongs to the entry.
    if (tile_path(app, view) != entry.path)
        return;
    Pane& pane = view_pane(app, view);
    // The flag decides the direction. Without it the tile is the truth and the entry copies it;
    // with it the entry is the truth, and the tile is moved once its fetch is over. Clearing the
    // flag then lets the next frame copy from the tile again.
    if (!app.split_restore[view]) {
        entry.selection = pane.sel;
        entry.scroll = pane.scroll_y;
    } else if (!navigating(app, view)) {
        return_to_tile_place(app, view, entry);
        app.split_restore[view] = false;
    }
}

void show_entry(App& app, int view, SplitHistoryEntry& entry)
{
    // Navigation is tried only when the tile shows another page. If it fails, the flag stays false
    // and no place is restored later.
    app.split_restore[view] =
        tile_path(app, view) == entry.path || navigate_pane(app, view, entry.path, false);
    // Settles at once for a page that is already there; otherwise `update_split_history` does it
    // in a later frame.
    if (app.split_restore[view])
        sync_entry(app, view, entry);
}

void show_current_page(App& app)
{
    // Cleared first, so that a level without a page leaves no trail behind.
    app.split_trail = {};
    app.split_shown_href.clear();
    SplitHistoryEntry* const page = current_split_page(app);
    if (!page)
        return;
    show_entry(app, kSplitView, *page);
    // A seeded page has no href, as no link led to it, and so gets no trail. The trail's own page
    // stays empty here until `keep_trail_true` sees the right tile settled.
    if (!page->href.empty())
        app.split_trail = {page->href, current_split_level(app)->source.path, {}, page->node};
}

void enter_previous_level(App& app)
{
    // Called only from `current` 0 or -1 with a position above 1, so a level before this one
    // exists. Its `current` is left alone, which brings back the page it was left at. If the left
    // tile holds that page, it is moved across instead of being navigated to.
    --app.split_level;
    if (const SplitHistoryEntry* const page = current_split_page(app);
        page && page->path == tile_path(app, kMainView))
        move_page(app, kMainView, kSplitView);
    show_entry(app, kMainView, current_split_level(app)->source);
}

void enter_next_level(App& app)
{
    // A level is entered from the front, at page 0, or at -1 if it has no pages. The caller has
    // checked that the position is below the count, so the index stays in the list.
    SplitHistoryLevel& level = app.split_levels[++app.split_level];
    level.current = level.pages.empty() ? -1 : 0;
    if (level.source.path == tile_path(app, kSplitView))
        move_page(app, kSplitView, kMainView);
    show_entry(app, kMainView, level.source);
}

void keep_trail_true(App& app)
{
    SplitTrail& trail = app.split_trail;
    // While the left tile navigates, its path proves nothing about the trail yet.
    if (trail.href.empty() || navigating(app, kMainView))
        return;
    const std::string& right = tile_path(app, kSplitView);
    // An empty `trail.page` means that the link's page has not arrived, so the right tile is not
    // held against it. Once it is known, either tile showing another page ends the trail.
    if (tile_path(app, kMainView) != trail.source || (!trail.page.empty() && trail.page != right))
        trail = {};
    else if (!navigating(app, kSplitView) && !buf(app, view_pane(app, kSplitView).buffer).placeholder)
        trail.page = right;
}

}  // namespace

bool split_browsing(const App& app)
{
    return app.split && app.tile_mode == TileMode::Trail;
}

void enter_tile_trail(App& app)
{
    const SplitHistoryLevel* const level = current_split_level(app);
    const SplitHistoryEntry* const page = current_split_page(app);
    // The history survives a spell in another mode if the tiles still show its current pages; a
    // missing page matches only an empty path.
    const bool describes_tiles = level && level->source.path == tile_path(app, kMainView) &&
                                 (page ? page->path : "") == tile_path(app, kSplitView);
    // Assigning to the base part resets the fields that `App` inherits from it and no others. The
    // trail is carried over.
    if (!describes_tiles)
        static_cast<SplitHistoryState&>(app) = {.split_trail = app.split_trail};

    app.split = app.relayout = true;
    app.tile_mode = TileMode::Trail;
    if (app.tile_compare) {
        app.tile_compare = false;
        refresh_diff(app);
    }
}

void reset_split_view(App& app)
{
    static_cast<SplitHistoryState&>(app) = {};
}

void update_split_history(App& app)
{
    if (!split_browsing(app)) {
        // The levels stay, so that `enter_tile_trail` can take them up again.
        app.split_trail = {};
        return;
    }
    // Guarantees the level that the next line dereferences.
    seed_history(app);
    sync_entry(app, kMainView, current_split_level(app)->source);
    if (app.preview_active)
        return;
    if (SplitHistoryEntry* const page = current_split_page(app))
        sync_entry(app, kSplitView, *page);
    keep_trail_true(app);
}

void split_history_note(App& app, int view, const std::string& path)
{
    // A step moves the marks before it navigates, so a note of the page it goes to finds that page
    // current and is skipped, rather than dropping what lies ahead.
    if (split_browsing(app) && is_tile_slot(view))
        note_page(app, view, path, Repeat::Skip);
}

bool split_history_can_step(const App& app, int direction)
{
    int position = 0;
    int count = 0;
    return split_history_position(app, position, count) && (direction < 0 ? position > 1 : position < count);
}

bool split_history_step(App& app, int direction)
{
    if (!split_history_can_step(app, direction))
        return false;
    // The places are read while the tiles still show their pages, and before the preview ends,
    // since `remember_tile_place` passes over the right tile during one.
    remember_tile_places(app);
    revert_split_preview(app);
    SplitHistoryLevel& level = *current_split_level(app);
    // With two pages and `current` 1, forward gives 2, which is outside the level, so the next
    // level is entered; back gives 0 and stays within it.
    if (const int page = level.current + (direction < 0 ? -1 : 1);
        page >= 0 && page < std::ssize(level.pages))
        level.current = page;
    else if (direction < 0)
        enter_previous_level(app);
    else
        enter_next_level(app);
    show_current_page(app);
    return true;
}

bool split_history_jump(App& app, int delta)
{
    if (delta == 1 || delta == -1)
        return split_history_step(app, delta);
    int position = 0;
    int count = 0;
    // At position 3 of 5, deltas from -2 to 2 pass, other than 0. This also keeps the loop below
    // inside the list.
    if (delta == 0 || !split_history_position(app, position, count) || delta < 1 - position ||
        delta > count - position)
        return false;

    remember_tile_places(app);
    revert_split_preview(app);
    // Counts down through the levels from 0. With levels of 2, 0 and 3 pages, position 2 and delta
    // 2 give index 3; taking off 2 and then 1 leaves 0, the first page of the third level.
    int index = position - 1 + delta;
    for (app.split_level = 0; index >= positions_in(*current_split_level(app)); ++app.split_level)
        index -= positions_in(*current_split_level(app));
    SplitHistoryLevel& level = *current_split_level(app);
    level.current = level.pages.empty() ? -1 : index;
    show_entry(app, kMainView, level.source);
    show_current_page(app);
    return true;
}

bool split_history_position(const App& app, int& position, int& count)
{
    if (app.split_level < 0)
        return false;
    count = 0;
    for (const SplitHistoryLevel& level : app.split_levels) {
        // Levels of 2, 0 and 3 pages take up positions 1 to 2, 3, and 4 to 6. A `current` of -1
        // counts as the one place of an empty level.
        if (&level == &app.split_levels[app.split_level])
            position = count + std::max(level.current, 0) + 1;
        count += positions_in(level);
    }
    return true;
}

const std::string& split_trail_href(const App& app, int view)
{
    return view == kMainView && marks_trail(app) ? app.split_trail.href : kNoLink;
}

NodeId split_trail_target(App& app, int view)
{
    const SplitTrail& trail = app.split_trail;
    // The node belongs to the link's page, so it is not looked up until that page has been
    // recorded as arrived.
    const bool settled = view == kSplitView && marks_trail(app) && !trail.href.empty() && !trail.page.empty();
    return settled && doc_of(app, view_pane(app, view)).has(trail.node) ? trail.node : kNoNode;
}

const std::string& split_history_forward_href(App& app, int view)
{
    const SplitHistoryLevel* const level = current_split_level(app);
    // A tile with a place still to be restored gets no mark.
    if (!marks_trail(app) || !level || !is_tile_slot(view) || app.split_restore[view])
        return kNoLink;
    if (view == kMainView) {
        const bool has_next =
            level->source.path == tile_path(app, view) && level->current + 1 < std::ssize(level->pages);
        return has_next ? level->pages[level->current + 1].href : kNoLink;
    }
    const SplitHistoryEntry* const page = current_split_page(app);
    if (!page || page->path != tile_path(app, view) || level == &app.split_levels.back())
        return kNoLink;
    // In bounds, because the last level was turned away above.
    const std::vector<SplitHistoryEntry>& ahead = std::next(level)->pages;
    return ahead.empty() ? kNoLink : ahead.front().href;
}

bool shown_anywhere_else(App& app, BufferId buffer, int view)
{
    return std::ranges::any_of(
        live_views(app), [&](int other) { return other != view && view_pane(app, other).buffer == buffer; });
}

}  // namespace quorvel::app

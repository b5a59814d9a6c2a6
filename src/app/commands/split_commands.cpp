/*
 * Shows the document area as one tile or two and decides how the two relate: independent, compared
 * or as a trail. The state is app.split, tile_mode and tile_compare, together with the panes at
 * kMainView and kSplitView. The steps change these first and call refresh_diff afterwards, so that
 * the marks are worked out from the new state. Each command handled here ends by asking for a new
 * layout, even if it changed nothing.
 */
#include <algorithm>
#include <iostream>
#include <utility>

#include "app/commands/command_families.h"
#include "app/fetch/fetch_jobs.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/split_history.h"
#include "app/input/cursor_and_blink.h"
#include "app/library/drafts.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/side_panels.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

enum class Comparison { Off, On };

// Also the way out of a trail or a comparison in a split already open: the mode is overwritten,
// and the panes keep what they show.
void show_independent_tiles(App& app, Comparison comparison)
{
    app.split = true;
    app.tile_mode = TileMode::Independent;
    app.tile_compare = comparison == Comparison::On;
    refresh_diff(app);
}

// tile_mode keeps its value, which is why the toggles test app.split along with it.
void close_split(App& app)
{
    app.split = false;
    // Also behind a focused document window, the tab strip must not be left driving a hidden tile.
    app.last_tiled = kMainView;
    if (app.focus == kSplitView)
        focus_view(app, kMainView);
}

void toggle_independent_tiles(App& app)
{
    // Closes the split only if plain independent tiles are on show. From a trail or a comparison
    // the same command turns to plain tiles instead and leaves the second pane's contents alone.
    if (app.split && app.tile_mode == TileMode::Independent && !app.tile_compare) {
        close_split(app);
        return;
    }
    if (!app.split) {
        // Both tiles are narrower than the view was, so the same scroll offset would show another place:
        // each keeps the place that was in sight.
        Pane& main = app.panes[kMainView];
        Pane& second = app.panes[kSplitView];
        second.buffer = main.buffer;
        second.sel = main.sel;
        second.scroll_y = main.scroll_y;
        // Found while the main pane still has its old layout, then shared by both tiles.
        main.anchor = place_in_sight(app, main);
        second.anchor = main.anchor;
    }
    show_independent_tiles(app, Comparison::Off);
}

// The tiles must not share a document, since a page set against itself has no differences to mark.
bool tiles_can_be_compared(const App& app)
{
    return !shared_doc(app) && app.buffers.size() > 1;
}

void toggle_comparison(App& app)
{
    if (!tiles_can_be_compared(app)) {
        flash_status(app, "Diff needs two files — Examples → Diff demo, or quorvel a.md b.md");
    } else if (app.tile_compare) {
        // Turning the marks off leaves both tiles open, whereas turning them on below also opens
        // the split and sets the independent mode.
        app.tile_compare = false;
        refresh_diff(app);
        flash_status(app, "Diff marks off");
    } else {
        show_independent_tiles(app, Comparison::On);
        flash_status(app, "Diff marks on");
    }
}

void forget_trail(App& app)
{
    revert_split_preview(app);
    reset_split_view(app);
}

void exchange_tiles(App& app)
{
    // Each tile takes the other's width, at which the same scroll offset would show other text.
    for (const int view : {kMainView, kSplitView})
        keep_view_through_change(app, app.panes[view]);
    // Whole panes change places, so buffer, selection and scroll position travel together.
    // Whatever refers to a pane by its view number does not, and has to be redirected by hand, as
    // the fetches are next.
    std::swap(app.panes[kMainView], app.panes[kSplitView]);
    // A page that is still loading follows its pane.
    for (FetchJob& job : app.fetches)
        if (job.purpose == FetchPurpose::Navigate && is_tile_slot(job.view))
            job.view = job.view == kMainView ? kSplitView : kMainView;
    // Layouts and height hints were measured at the width of the other tile and have to be built
    // anew.
    for (const int view : {kMainView, kSplitView}) {
        app.panes[view].layout = {};
        app.panes[view].height_hints.clear();
    }
}

void keep_only_main_tile(App& app)
{
    app.split = false;
    app.tile_mode = TileMode::Independent;
    app.tile_compare = false;
    // A page still loading for the second tile would otherwise arrive in a tile that is no longer
    // shown.
    cancel_fetches(app, kSplitView);
    focus_view(app, kMainView);
    const BufferId kept = app.panes[kMainView].buffer;
    // The kept buffer may have no tab of its own, and would then be missing from the tab strip
    // once the split is gone. The search keeps a buffer that has one from getting a second.
    if (find_buf(app, kept) && std::ranges::find(app.tabs, kept) == app.tabs.end())
        app.tabs.push_back(kept);
}

// A join always keeps the main tile. To keep the right one, the tiles are exchanged first, so
// JoinKeepRight runs both steps, JoinKeepLeft only the second and SwapPanes only the first.
void swap_or_join(App& app, UiCommand command)
{
    if (!app.split)
        return;
    // Undone while both panes are still in their own slots, before an exchange could mix them up.
    forget_trail(app);
    if (command != UiCommand::JoinKeepLeft)
        exchange_tiles(app);
    if (command != UiCommand::SwapPanes)
        keep_only_main_tile(app);
    flash_status(app, app.split ? "Swapped panes" : "Joined panes");
    refresh_diff(app);
    update_title(app);
}

// Fetches and window views are let go while the buffers still exist. The two tile panes are not
// touched and go on naming buffers that are gone, so the caller must load new ones into both
// before their documents are looked up.
void close_all_documents(App& app)
{
    revert_split_preview(app);
    cancel_fetches(app, kNoView);
    for (const FloatWindow& window : app.soft_windows)
        release_view(app, window.view);
    app.soft_windows.clear();
    clear_interaction_hover(app);
    app.buffers.clear();
    app.tabs.clear();
}

void load_into_tile(App& app, int view, const std::string& address)
{
    DocBuffer& buffer = buf(app, add_buffer(app, load_doc(app, address), address));
    app.tabs.push_back(buffer.id);
    Pane& pane = app.panes[view];
    pane.buffer = buffer.id;
    // The caret comes from the document shown before and may not exist in this one. It is made
    // valid first, the anchor then joins it to leave an empty selection, and the history starts
    // from that selection, so the reset comes last.
    ensure_valid_caret(buffer.doc, pane.sel.active);
    pane.sel.anchor = pane.sel.active;
    pane.scroll_y = 0;
    pane.height_hints.clear();
    buffer.history.reset(buffer.doc, pane.sel);
}

void show_diff_demo(App& app)
{
    // A refusal here and missing files below are both found out before anything is closed, so
    // either leaves the open documents as they were.
    if (!stash_all_or_confirm(app, Discarding::Closing))
        return;
    const std::string before = find_data_address("diff-v1.md");
    const std::string after = find_data_address("diff-v2.md");
    if (before.empty() || after.empty()) {
        flash_status(app, "Diff demo files not found (diff-v1.md / diff-v2.md)");
        std::cerr << "Diff demo: examples/diff-v1.md and diff-v2.md required\n";
        return;
    }
    close_all_documents(app);
    load_into_tile(app, kMainView, before);
    load_into_tile(app, kSplitView, after);
    focus_view(app, kMainView);
    show_independent_tiles(app, Comparison::On);
    update_title(app);
    flash_status(app, "Diff demo — orange bars mark changed blocks");
    std::cout << "Diff demo: " << before << " | " << after << '\n';
}

}  // namespace

bool run_split_command(App& app, UiCommand command, const std::string& /*argument*/)
{
    using enum UiCommand;
    switch (command) {
    case IndependentTiles: toggle_independent_tiles(app); break;
    case TrailTiles:
        if (app.split && app.tile_mode == TileMode::Trail)
            close_split(app);
        else
            enter_tile_trail(app);
        break;
    // Unlike IndependentTiles, this does not close a split that is open, nor copy the main pane
    // into the second.
    case SplitIndependent: show_independent_tiles(app, Comparison::Off); break;
    case EnterTileTrail: enter_tile_trail(app); break;
    case CompareTwoDocuments:
        if (tiles_can_be_compared(app))
            show_independent_tiles(app, Comparison::On);
        else
            flash_status(app, "Compare requires two different documents");
        break;
    case CompareTiles: toggle_comparison(app); break;
    case SideBySide: app.tile_axis = TileAxis::Columns; break;
    case Stacked: app.tile_axis = TileAxis::Rows; break;
    case SwapPanes:
    case JoinKeepLeft:
    case JoinKeepRight: swap_or_join(app, command); break;
    case DiffDemo: show_diff_demo(app); break;
    default: return false;
    }
    app.relayout = true;
    return true;
}

}  // namespace quorvel::app

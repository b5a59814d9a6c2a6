/*
 * Opens document windows and moves views between the tiles and those windows. A document window
 * holds the number of a view slot; opening one takes a free slot, resets its pane and appends the
 * window to `app.soft_windows`. Popping out or in then carries the state of one pane over to the
 * other and hands on its history, and the focus moves once the target pane is ready. A block from
 * the context menu is opened through its address, either in a new window or in the view it was
 * found in.
 */
#include "app/windows/document_windows.h"

#include <algorithm>
#include <utility>

#include "app/history/nav_history.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "document/tree_walk.h"
#include "hypertext/selector_resolution.h"

namespace quorvel::app {
namespace {

constexpr int kCascadeStep = 28;
constexpr int kCascadeOffset = 30;

// A cascade that would run into these margins starts again near the top left.
constexpr int kRightMargin = 20;
constexpr int kBottomMargin = 40;
// Not a rectangle on screen: x and y are where a restart begins, w and h the moduli that bound the
// further shift. So x falls in 40 to 99, and y in 20 to 59 below the top of the client bounds.
constexpr Rect kRestartArea{40, 20, 60, 40};

Rect cascaded_rect(App& app)
{
    const Rect& origin = app.tool(WindowKind::Help).geom;
    const int top = soft_client_bounds(app).top;
    // The count is of the windows that are already open, as the new one is appended later. With
    // two open the shift is 56, so over a Help window at 80, 100 the new one starts at 166, 186.
    const int shift = kCascadeStep * static_cast<int>(app.soft_windows.size());

    Rect rect = window_traits(WindowKind::Document).rect;
    rect.x = origin.x + shift + kCascadeOffset;
    rect.y = std::max(top, origin.y) + shift + kCascadeOffset;
    // Each axis restarts on its own. With three windows open the shift is 84, which gives x = 40 +
    // 84 % 60 = 64.
    if (rect.right() > app.window_w - kRightMargin)
        rect.x = kRestartArea.x + shift % kRestartArea.w;
    if (rect.bottom() > app.window_h - kBottomMargin)
        rect.y = top + kRestartArea.y + shift % kRestartArea.h;
    snap_soft_geom(app, rect.x, rect.y, rect.w, rect.h);
    return rect;
}

void carry_display_flags(Pane& target, const Pane& source)
{
    target.focus_section = source.focus_section;
    target.reader = source.reader;
    target.paged = source.paged;
}

void move_into_tile(App& app, Pane& tile, Pane& source, DocBuffer& buffer)
{
    tile.buffer = buffer.id;
    // The history goes to the buffer, not to the tile's pane. The source pane is left without it,
    // and `pop_in_soft` closes its window right after.
    buffer.nav = std::move(source.nav);
    reset_split_view(app);
    carry_view_state(tile, source);
    // Both were made for what the tile showed before, so they must not outlive the change of
    // buffer.
    tile.layout = {};
    tile.height_hints = {};
    ensure_valid_caret(doc_of(app, tile), tile.sel.active);
    // A document opened straight into a window has no tab yet; one popped out of a tile may still
    // have its own, which must not be doubled.
    if (std::ranges::find(app.tabs, buffer.id) == app.tabs.end())
        insert_tab(app, buffer.id, kNoBuffer);
}

void open_block_in_window(App& app, Pane& source, NodeId block, const std::string& address)
{
    const FloatWindow* const window = new_doc_window(app, source.buffer);
    if (!window)
        return;
    const int view = window->view;
    Pane& pane = app.panes[view];
    carry_display_flags(pane, source);
    // `new_doc_window` has already entered the path of the whole document. Emptying the history
    // makes the block's address its first entry.
    pane.nav = {};
    push_nav_history(app, view, address);
    set_pane_cut(app, pane, block);
    place_caret(pane, buf(app, pane.buffer).doc, node_range(doc_of(app, source), block).anchor);
    focus_view(app, view);
}

}  // namespace

// The pointer returned is into `soft_windows`, so it holds only until that list changes. The
// slot's pane is reset first, as it may still hold what an earlier view left there.
FloatWindow* new_doc_window(App& app, BufferId id)
{
    const int view = alloc_view(app);
    if (view == kNoView) {
        flash_status(app, "Too many windows");
        return nullptr;
    }
    Pane& pane = app.panes[view];
    pane = {};
    pane.buffer = id;

    FloatWindow window;
    window.view = view;
    window.geom = window.free_geom = cascaded_rect(app);
    app.soft_windows.push_back(std::move(window));

    push_nav_history(app, view, buf(app, id).path);
    place_caret(pane, buf(app, id).doc);
    app.relayout = true;
    place_windows(app);
    return &app.soft_windows.back();
}

// History, layout and height hints are left out. The callers hand over the history themselves,
// since its place differs between a tile and a window.
void carry_view_state(Pane& target, const Pane& source)
{
    target.sel = source.sel;
    target.scroll_y = source.scroll_y;
    target.locator = source.locator;
    target.locator_buf = source.locator_buf;
    target.cut_node = source.cut_node;
    target.point_ranges = source.point_ranges;
    target.gallery = source.gallery;
    target.view_doc = source.view_doc;
    target.view_doc_buf = source.view_doc_buf;
    carry_display_flags(target, source);
}

void pop_out_focused(App& app)
{
    const int source = app.focus;
    const BufferId id = app.panes[source].buffer;
    // The order matters: a focused view that is no tile ends here before any window is raised.
    if (!is_tile_slot(source) || raise_window_of(app, id))
        return flash_status(app, "Already in a window");
    const FloatWindow* const window = new_doc_window(app, id);
    if (!window)
        return;
    Pane& pane = app.panes[window->view];
    // Replaces the history that `new_doc_window` began with the buffer's path.
    pane.nav = view_nav(app, source);
    carry_view_state(pane, app.panes[source]);
    focus_view(app, window->view);
    flash_status(app, "Popped out to window");
}

void pop_in_soft(App& app, std::size_t index)
{
    if (index >= app.soft_windows.size())
        return;
    const int tile = app.last_tiled;
    const int view = app.soft_windows[index].view;
    // When the buffer is gone there is nothing to move, but the window is closed all the same. The
    // move has to come before the closing, since it reads the window's pane.
    if (DocBuffer* const buffer = find_buf(app, app.panes[view].buffer))
        move_into_tile(app, app.panes[tile], app.panes[view], *buffer);
    close_doc_window(app, index);
    focus_view(app, tile);
    update_title(app);
    flash_status(app, "Moved window to tab");
}

void open_context_block(App& app, std::size_t index, bool in_window)
{
    const ContextTarget& target = app.context_target;
    const int view = target.cut_view;
    // The target was recorded when the menu was made, so the view may show another buffer by now.
    // The slot is checked before it is used as an index.
    if (index >= target.cut_blocks.size() || !is_view_slot(view) ||
        app.panes[view].buffer != target.cut_buffer || !find_buf(app, target.cut_buffer))
        return;
    Pane& pane = app.panes[view];
    const NodeId block = target.cut_blocks[index];
    const Document& doc = doc_of(app, pane);
    // The block must also still hang in the tree that the pane shows, or its address would be of
    // something that is not there.
    if (!is_at_or_under(doc, block, doc.root))
        return;

    const std::string address = block_address(app, pane, block);
    if (in_window)
        return open_block_in_window(app, pane, block, address);
    focus_view(app, view);
    navigate_pane(app, view, address);
}

}  // namespace quorvel::app

/*
 * Finds buffers by id, follows their parent links, and manages the slots of the panes. Tile slots
 * belong to the main view and the split; the slots after them count as live only while a floating
 * window names them. Focus remembers the last tile, which takes over when a focused window's slot
 * is released.
 */
#include "app/views/view_slots.h"

#include <algorithm>
#include <utility>

#include "app/drawing/pane_picture.h"
#include "app/fetch/fetch_jobs.h"
#include "app/input/cursor_and_blink.h"
#include "app/shell/app.h"
#include "app/windows/window_stack.h"

namespace quorvel::app {

const DocBuffer* find_buf(const App& app, BufferId id)
{
    const auto found = std::ranges::find(app.buffers, id, &DocBuffer::id);
    return found == app.buffers.end() ? nullptr : &*found;
}

DocBuffer* find_buf(App& app, BufferId id)
{
    // Casting const away is allowed here because the caller's app is not const.
    return const_cast<DocBuffer*>(find_buf(std::as_const(app), id));
}

// Lists the nearest parent first and stops where the links loop: with 1 under 2, 2 under 3 and 3
// under 2, the ancestors of 1 are 2 and 3. A parent's id is added before its buffer is looked up,
// so an id that is not found still ends the list.
std::vector<BufferId> buffer_ancestors(const App& app, BufferId id)
{
    std::vector<BufferId> ancestors;
    for (const DocBuffer* buffer = find_buf(app, id); buffer; buffer = find_buf(app, buffer->parent)) {
        const bool loops = buffer->parent == id || std::ranges::count(ancestors, buffer->parent) > 0;
        if (buffer->parent == kNoBuffer || loops)
            break;
        ancestors.push_back(buffer->parent);
    }
    return ancestors;
}

// A buffer counts as descending from itself.
bool descends_from(const App& app, BufferId id, BufferId ancestor)
{
    return id == ancestor || std::ranges::count(buffer_ancestors(app, id), ancestor) > 0;
}

BufferId tab_root(const App& app, BufferId id)
{
    const std::vector<BufferId> ancestors = buffer_ancestors(app, id);
    return ancestors.empty() ? id : ancestors.back();
}

// A tile uses the history of its buffer, so two tiles on one buffer share it. Floating views, and
// tiles whose buffer is not found, use the pane's own.
NavHistory& view_nav(App& app, int slot)
{
    Pane& pane = app.panes[slot];
    DocBuffer* const tab = is_tile_slot(slot) ? find_buf(app, pane.buffer) : nullptr;
    return tab ? tab->nav : pane.nav;
}

const std::string& content_file(const DocBuffer& buffer)
{
    return buffer.content_path.empty() ? buffer.path : buffer.content_path;
}

bool shared_doc(const App& app)
{
    return app.panes[kMainView].buffer == app.panes[kSplitView].buffer;
}

Pane& focused_pane(App& app)
{
    return app.panes[app.focus];
}

const Pane& focused_pane(const App& app)
{
    return app.panes[app.focus];
}

bool view_live(const App& app, int slot)
{
    if (is_tile_slot(slot))
        return slot == kMainView || app.split;
    return is_view_slot(slot) && std::ranges::count(app.soft_windows, slot, &FloatWindow::view) > 0;
}

std::vector<int> live_views(const App& app)
{
    std::vector<int> views{kMainView};
    if (app.split)
        views.push_back(kSplitView);
    // Windows that name a tile slot are passed over, since the tiles are dealt with above.
    for (const FloatWindow& window : app.soft_windows)
        if (!is_tile_slot(window.view))
            views.push_back(window.view);
    return views;
}

// From a floating view this is the tile last focused. From the main view it is the split slot even
// when there is no split, so callers must check that themselves.
int other_pane(const App& app)
{
    if (!is_tile_slot(app.focus))
        return app.last_tiled;
    return app.focus == kMainView ? kSplitView : kMainView;
}

void focus_view(App& app, int slot)
{
    if (is_view_slot(slot))
        app.focus = slot;
    if (is_tile_slot(slot))
        app.last_tiled = slot;
}

// Reserves nothing: the slot stays free until a window names it, and a second call before that
// returns the same one. Gives kNoView when all are taken.
int alloc_view(const App& app)
{
    for (int slot = kTileCount; slot < kViewCount; ++slot)
        if (!view_live(app, slot))
            return slot;
    return kNoView;
}

void release_view(App& app, int slot)
{
    if (!is_view_slot(slot) || is_tile_slot(slot))
        return;
    cancel_fetches(app, slot);
    clear_interaction_hover(app);
    // Must come before the pane is overwritten, while it still holds the raster.
    release_raster(app.panes[slot].raster);
    app.panes[slot] = Pane();
    if (app.focus == slot)
        app.focus = app.last_tiled;
    if (app.pane_thumb_slot == slot)
        app.pane_thumb_drag = false;
}

FloatWindow* window_showing(App& app, BufferId id)
{
    const auto found = std::ranges::find(
        app.soft_windows, id, [&](const FloatWindow& window) { return app.panes[window.view].buffer; });
    return found == app.soft_windows.end() ? nullptr : &*found;
}

bool raise_window_of(App& app, BufferId id)
{
    FloatWindow* const window = window_showing(app, id);
    if (!window)
        return false;
    // Raising reorders the windows, and so must come last.
    focus_view(app, window->view);
    // The distance from the start of the list is the window's index.
    raise_soft(app, static_cast<std::size_t>(window - app.soft_windows.data()));
    return true;
}

}  // namespace quorvel::app

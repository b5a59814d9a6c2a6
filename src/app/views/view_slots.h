#pragma once

#include <string>
#include <vector>

#include "app/shell/ids.h"

// Every document is shown through one of sixteen slots: 0 is the main pane, 1 the split pane, and the
// others belong to document windows.
namespace quorvel::app {

struct App;
struct DocBuffer;
struct NavHistory;
struct Pane;
struct FloatWindow;

constexpr bool is_view_slot(int slot)
{
    return slot >= 0 && slot < kViewCount;
}

constexpr bool is_tile_slot(int slot)
{
    return slot >= 0 && slot < kTileCount;
}

/// The open buffer with this id, or null.
DocBuffer* find_buf(App& app, BufferId id);
const DocBuffer* find_buf(const App& app, BufferId id);

/// The buffer that this one was opened from, the one that was opened from, and so on. A closed one ends
/// the list, and so does a loop.
std::vector<BufferId> buffer_ancestors(const App& app, BufferId id);

/// Whether `ancestor` is the buffer itself or one of its ancestors.
bool descends_from(const App& app, BufferId id, BufferId ancestor);

/// The oldest known ancestor of a buffer, or the buffer itself.
BufferId tab_root(const App& app, BufferId id);

/// A view's back and forward history: its buffer's for the two tiles, its own otherwise.
NavHistory& view_nav(App& app, int slot);

/// The file that holds the buffer's editable text.
const std::string& content_file(const DocBuffer& buffer);

/// Whether both tiles hold the same buffer.
bool shared_doc(const App& app);

Pane& focused_pane(App& app);
const Pane& focused_pane(const App& app);

/// Whether the slot is on screen. False for a number that is no slot.
bool view_live(const App& app, int slot);

/// The slots on screen: the tiles, then the document windows from the bottom up.
std::vector<int> live_views(const App& app);

/// The tile that is not focused; the last focused tile while a document window has the focus.
int other_pane(const App& app);

/// Focuses a slot. A number that is no slot is ignored.
void focus_view(App& app, int slot);

/// The lowest slot that is free for a document window, or -1.
int alloc_view(const App& app);

/// Empties a document window's slot. Removing the window is left to the caller.
void release_view(App& app, int slot);

/// The lowest document window that shows the buffer, or null.
FloatWindow* window_showing(App& app, BufferId id);

/// Raises and focuses the document window that shows the buffer. False when none does.
bool raise_window_of(App& app, BufferId id);

}  // namespace quorvel::app

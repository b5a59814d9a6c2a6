#pragma once

#include <cstddef>

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;
struct FloatWindow;
struct Pane;

/// Opens a window on a buffer. Null, with a message, when no view slot is free.
FloatWindow* new_doc_window(App& app, BufferId id);

/// Gives `target` what moves with a view: selection, scroll, locator, source view and display flags.
void carry_view_state(Pane& target, const Pane& source);

/// Shows the focused tile's document in a window as well.
void pop_out_focused(App& app);

/// Folds the document window at an index of `soft_windows` back into the last focused tile.
void pop_in_soft(App& app, std::size_t index);

/// Opens one of the blocks that the context menu offers on its own, in a new window or in its view.
void open_context_block(App& app, std::size_t index, bool in_window);

}  // namespace quorvel::app

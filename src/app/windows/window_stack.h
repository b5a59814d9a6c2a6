#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/windows/float_window.h"

namespace quorvel::app {

struct App;

/// The open windows, lowest first; those of a hidden dock only when asked for.
std::vector<FloatWindow*> float_stack(App& app, bool include_hidden);

/// Puts a window above, or below, the others of its tier. Lowering moves a document window's record.
void raise_float(App& app, FloatWindow& window);
void lower_float(App& app, FloatWindow& window);

/// Raises the document window at an index of `soft_windows`, which moves it to the end of that list.
void raise_soft(App& app, std::size_t index);

/// The index in `soft_windows` of a record of that list.
std::size_t soft_index(const App& app, const FloatWindow& window);

/// Whether only the window's title bar is shown.
bool rolled_up(const FloatWindow& window);

KeyFocus float_key_focus(const FloatWindow& window);

/// Gives a window the keys. Focusing the view of a document window is left to the caller.
void focus_float(App& app, const FloatWindow& window);

/// Whether the window has the keys.
bool float_active(const App& app, const FloatWindow& window);

/// Gives the keys back to the document, if this window has them.
void unfocus_float(App& app, const FloatWindow& window);

/// Gives the keys back to the document when the window that holds them is no longer open. A window closes
/// in many ways (its own keys, its close box, a menu, a command), and none of them may keep the keys.
void release_keys_of_closed_window(App& app);

void close_window(App& app, FloatWindow& window);

/// Closes the document window at an index of `soft_windows`. Unsaved edits that nothing else shows get a tab.
void close_doc_window(App& app, std::size_t index);

/// The document window that shows a view, or null.
FloatWindow* window_of_view(App& app, int view);

/// The path or address of what a document window shows; empty when it has none.
const std::string& soft_path(App& app, const FloatWindow& window);
std::string soft_title(App& app, const FloatWindow& window);

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::app {

struct App;
struct FloatWindow;

/// The document window that shows a view, or null.
FloatWindow* window_of_view(App& app, int view);

/// Raises the document window at an index of `soft_windows`, which moves it to the end of that list.
void raise_soft(App& app, std::size_t index);

/// Closes the document window at an index of `soft_windows`.
void close_doc_window(App& app, std::size_t index);

/// The open windows, lowest first; those of a hidden dock only when asked for.
std::vector<FloatWindow*> float_stack(App& app, bool include_hidden);

/// Whether the window has the keys.
bool float_active(const App& app, const FloatWindow& window);

}  // namespace quorvel::app

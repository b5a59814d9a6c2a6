#pragma once

#include <cstddef>

namespace quorvel::app {

struct App;
struct FloatWindow;

/// The document window that shows a view, or null.
FloatWindow* window_of_view(App& app, int view);

/// Raises the document window at an index of `soft_windows`, which moves it to the end of that list.
void raise_soft(App& app, std::size_t index);

/// Closes the document window at an index of `soft_windows`.
void close_doc_window(App& app, std::size_t index);

}  // namespace quorvel::app

#pragma once

namespace quorvel::app {

struct App;
struct FloatWindow;

// The pointer inside the windows whose content the program draws itself.

void press_client(App& app, FloatWindow& window, int x, int y);

/// Takes hold of the thumb, if the point is on the window's scrollbar.
bool press_client_scrollbar(App& app, FloatWindow& window, int x, int y);
void drag_client_thumb(App& app, FloatWindow& window, int y);

/// Extends the selection being dragged out in the Context window. False once its document has gone.
bool drag_context_selection(App& app, int x, int y);

/// Whether the Context window is open on a document, rather than on a panel of the chrome.
bool context_shows_document(const App& app);

}  // namespace quorvel::app

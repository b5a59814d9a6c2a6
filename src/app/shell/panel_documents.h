#pragma once

// The documents that the Help and Context windows show.
namespace quorvel::app {

struct App;

/// Loads the help document, the first time only.
void ensure_help_doc(App& app);

/// Lays the help document out for its window, once it is loaded.
void layout_help(App& app);

/// Lays the context document out for its window, and scrolls to the node that was asked for.
void layout_context(App& app);

}  // namespace quorvel::app

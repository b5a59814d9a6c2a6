#pragma once

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;
struct FloatWindow;
struct Pane;

/// Opens a window on a buffer. Null, with a message, when no view slot is free.
FloatWindow* new_doc_window(App& app, BufferId id);

/// Gives `target` what moves with a view: selection, scroll, locator, source view and display flags.
void carry_view_state(Pane& target, const Pane& source);

/// Opens a window on a buffer. Null, with a message, when no view slot is free.
FloatWindow* new_doc_window(App& app, BufferId id);

/// Gives `target` what moves with a view: selection, scroll, locator, source view and display flags.
void carry_view_state(Pane& target, const Pane& source);

}  // namespace quorvel::app

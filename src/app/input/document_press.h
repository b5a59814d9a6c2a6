#pragma once

namespace quorvel::app {

struct App;
struct ViewPoint;

/// Gives a left press in the focused view to the handle, mark or link under it, or else places the caret.
void press_document(App& app, const ViewPoint& at);

}  // namespace quorvel::app

#pragma once

#include <cstddef>

namespace quorvel::app {

struct App;

/// Makes the Context window show what lies under the pointer.
void refresh_context_panel(App& app);

/// Opens it on the source of one of a view's quote links.
void show_quote_in_context(App& app, int view, std::size_t link);

}  // namespace quorvel::app

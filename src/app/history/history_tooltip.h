#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Describes the row of the history panel under the pointer; empty when there is none.
std::string history_tooltip(App& app);

}  // namespace quorvel::app

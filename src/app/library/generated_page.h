#pragma once

#include <string_view>

namespace quorvel::app {

struct App;

/// Shows markup that the program wrote itself in the focused view, under its address.
void show_generated_page(App& app, std::string_view address, std::string_view markup);

}  // namespace quorvel::app

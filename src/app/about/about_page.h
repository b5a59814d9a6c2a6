#pragma once

#include <string_view>

namespace quorvel::app {

struct App;

inline constexpr std::string_view kAboutAddress = "about:";

/// Shows in the focused view what the running program can do.
void open_about_page(App& app);

}  // namespace quorvel::app

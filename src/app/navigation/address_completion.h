#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// The address to open for what was typed into the address bar or its prompt.
std::string complete_location(App& app, const std::string& text);

/// The address one level up from the focused page; empty at the top.
std::string page_up_url(App& app);

}  // namespace quorvel::app

#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// The absolute address that a link in the Context window names; empty when there is none.
std::string context_link_target(App& app, const std::string& href);

void follow_context_link(App& app, const std::string& href);

/// The address of what the window shows, and whether that is a picture.
std::string context_page_address(App& app, bool& is_image);

}  // namespace quorvel::app

#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Follows a link of a tile into the right tile. False, with nothing done, outside trail mode and for a link
/// that the program does not open itself.
bool follow_link_split(App& app, int view, const std::string& href);

/// Follows a link that way, first putting the tiles into trail mode.
void open_link_in_trail(App& app, int view, const std::string& href);

}  // namespace quorvel::app

#pragma once

#include <string_view>

struct SDL_Texture;

namespace quorvel::app {

struct App;

/// The picture of the site that serves an address; null while there is none. Cheap enough for every frame.
SDL_Texture* address_icon(App& app, std::string_view address);

}  // namespace quorvel::app

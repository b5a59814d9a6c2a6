#pragma once

#include <string_view>

struct SDL_Texture;

namespace quorvel {
struct Image;
}

namespace quorvel::app {

struct App;

/// The size at which a local picture is read to serve as an icon.
inline constexpr int kIconThumbSize = 128;

/// The texture of an image that is ready; otherwise null.
SDL_Texture* icon_texture(const Image* image);

/// The picture of the site that serves an address; null while there is none. Cheap enough for every frame.
SDL_Texture* address_icon(App& app, std::string_view address);

}  // namespace quorvel::app

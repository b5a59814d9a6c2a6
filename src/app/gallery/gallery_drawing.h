#pragma once

#include <string>

#include "foundation/rect.h"

namespace quorvel::app {

struct App;

/// Draws a view that shows a single picture, and no other.
void draw_gallery_image(App& app, int view);

/// Draws the strip that leads up from a gallery's grid, while the pointer is on it.
void draw_gallery_grid_chrome(App& app, int view);

/// Draws a picture fitted into a rectangle, with a caption.
void draw_context_image(App& app, const Rect& rect, const std::string& address, const std::string& base);

void release_gallery_textures(App& app);

/// The last part of an address's path, without its query or fragment; empty when it ends in a separator.
std::string file_name_of(const std::string& address);

}  // namespace quorvel::app

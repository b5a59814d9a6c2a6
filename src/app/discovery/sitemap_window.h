#pragma once

#include <cstdint>

namespace quorvel::app {

struct App;

void draw_sitemap_panel(App& app);
void click_sitemap(App& app, int x, int y);

/// True when the key is one of the panel's.
bool sitemap_key(App& app, std::uint32_t keycode);

/// Opens the map of the site as a page.
void open_sitemap_page(App& app);

/// Opens the previous (-1) or the next (1) page of the focused page's site.
void sitemap_step(App& app, int delta);

}  // namespace quorvel::app

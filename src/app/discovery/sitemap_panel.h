#pragma once

#include <string>

#include "document/document.h"
#include "foundation/rect.h"

namespace quorvel::app {

struct App;

void toggle_sitemap(App& app);

/// Follows the focused page and takes in finished loads. Called every frame.
void update_sitemap(App& app);

/// Remembers the title of a page that was shown, for its row in the site map.
void note_page_seen(App& app, const std::string& address, const Document& doc);

/// Whether the panel is open, or the focused page's site is known to have a map.
bool sitemap_button_shown(App& app);

Rect sitemap_client_rect(App& app);
float sitemap_max_scroll(App& app);

}  // namespace quorvel::app

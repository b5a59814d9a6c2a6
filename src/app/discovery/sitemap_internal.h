#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/discovery/sitemap_state.h"

// What the site-map panel's state and its window share.

namespace quorvel::app {

struct App;

/// The cache of a host; null when the host was never asked for.
SiteCache* site_cache(App& app, std::string_view host);

/// The cache of the shown host, when it holds a tree.
SiteCache* shown_tree(App& app);

/// Asks for the host's sitemaps; the answer is taken in by the next frame.
void start_load(SiteCache& cache);

/// Shows or hides a node's children, and selects its row.
void set_open(App& app, std::int32_t node, bool open);

/// The stored title of a page; empty when there is none.
const std::string& seen_title(const App& app, const std::string& url);

void scroll_sel_into_view(App& app);

}  // namespace quorvel::app

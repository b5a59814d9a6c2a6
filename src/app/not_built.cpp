// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "app/discovery/related_sites_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/windows/window_frame.h"

namespace quorvel::app {

namespace {

void say_not_built(App& app)
{
    flash_status(app, "This feature is not built yet");
}

}  // namespace

// app/discovery/related_sites_panel.h

void related_ui_state(App&, UiState&) {}

void toggle_related_sites(App& app)
{
    say_not_built(app);
}

void update_related_sites(App&) {}

void refresh_related_sites(App&) {}

void toggle_related_follow(App&) {}

// app/discovery/sitemap_panel.h

void note_page_seen(App&, const std::string&, const Document&) {}

void toggle_sitemap(App& app)
{
    say_not_built(app);
}

void update_sitemap(App&) {}

float sitemap_max_scroll(const App&)
{
    return 0;
}

bool sitemap_button_shown(App&)
{
    return false;
}

// app/discovery/sitemap_window.h

bool sitemap_key(App&, std::uint32_t)
{
    return false;
}

void sitemap_step(App&, int) {}

void click_sitemap(App&, int, int) {}

void draw_sitemap_panel(App&) {}

}  // namespace quorvel::app

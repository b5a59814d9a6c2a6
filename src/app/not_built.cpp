// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "app/discovery/page_info.h"
#include "app/discovery/page_panel.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/related_sites_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/sheet_drawing.h"
#include "app/reading/sheet_input.h"
#include "app/reading/sheet_memory_flush.h"
#include "app/reading/sheet_view.h"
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

// app/discovery/page_info.h

void open_page_feed(App& app, const std::string&)
{
    say_not_built(app);
}

std::string focused_canonical(App&)
{
    return {};
}

const PageInfo& focused_page_info(App&)
{
    static const PageInfo none{};
    return none;
}

// app/discovery/page_panel.h

int page_nav_regions(const Document&)
{
    return 0;
}

bool page_has_navigation(App&)
{
    return false;
}

// app/discovery/page_panel_window.h

void click_page(App&, int, int) {}

void draw_page_panel(App&) {}

float page_max_scroll(const App&)
{
    return 0;
}

void toggle_page_panel(App& app)
{
    say_not_built(app);
}

void update_page_panel(App&) {}

bool page_key(App&, std::uint32_t)
{
    return false;
}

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

// app/reading/page_tile_hooks.h

void draw_page_tiles(App&, int, const Rect&, float, float) {}

void pump_page_tiles(App&) {}

void release_page_tiles(App&) {}

// app/reading/sheet_drawing.h

void draw_sheet_view(App&, int) {}

// app/reading/sheet_input.h

void sheet_pinch(App&, int, float, float, float) {}

bool sheet_wheel(App&, int, float, float, bool, bool, int, int)
{
    return false;
}

void sheet_command(App&, Pane&, std::string_view) {}

SDL_Cursor* sheet_cursor_at(App&, int, int)
{
    return nullptr;
}

void sheet_touch_end(App&, int) {}

bool sheet_touch_pan(App&, int, float, float)
{
    return false;
}

bool sheet_pointer_up(App&, int, int)
{
    return false;
}

bool sheet_pinch_begin(App&, int, float, float)
{
    return false;
}

bool sheet_pointer_down(App&, int, int, int)
{
    return false;
}

bool sheet_pointer_motion(App&, int, int)
{
    return false;
}

bool sheet_key(App&, std::uint32_t, bool, bool, bool)
{
    return false;
}

// app/reading/sheet_memory_flush.h

void flush_sheet_memories(App&, bool) {}

// app/reading/sheet_view.h

void sheet_zoom(App&, Pane&, int, float, float) {}

int sheet_bar_h(const App&, const Pane&)
{
    return 0;
}

int sheet_current(const App&, const Pane&)
{
    return -1;
}

bool pane_sheet_doc(App&, Pane&)
{
    return false;
}

bool layout_sheet_pane(App&, Pane&)
{
    return false;
}

}  // namespace quorvel::app

// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "app/code/lsp_pump.h"
#include "app/discovery/page_info.h"
#include "app/discovery/page_panel.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/related_sites_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "app/gallery/collection_blocks.h"
#include "app/gallery/gallery_drawing.h"
#include "app/gallery/gallery_view.h"
#include "app/gallery/image_loading.h"
#include "app/gallery/image_placeholders.h"
#include "app/hypertext/context_links.h"
#include "app/hypertext/context_panel.h"
#include "app/media/marks_and_sections.h"
#include "app/media/media_panel_drawing.h"
#include "app/media/media_panel_input.h"
#include "app/media/open_media_address.h"
#include "app/media/player_transport.h"
#include "app/media/player_upkeep.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/reading/page_bar.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_drawing.h"
#include "app/reading/sheet_input.h"
#include "app/reading/sheet_memory_flush.h"
#include "app/reading/sheet_view.h"
#include "app/search/engine_additions.h"
#include "app/search/search_bar.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_page_tracking.h"
#include "app/speech/speech_panel.h"
#include "app/speech/speech_reader.h"
#include "app/windows/window_frame.h"

namespace quorvel::app {

namespace {

void say_not_built(App& app)
{
    flash_status(app, "This feature is not built yet");
}

}  // namespace

// app/code/lsp_pump.h

void poll_lsp(App&) {}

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

// app/gallery/collection_blocks.h

bool open_link_image(App&, int, const std::string&)
{
    return false;
}

void collection_command(App& app, const std::string&)
{
    say_not_built(app);
}

NodeId current_collection(App&)
{
    return {};
}

bool click_collection_card(App&, int, float, float)
{
    return false;
}

void note_collection_target(App&, int, float, float) {}

// app/gallery/gallery_drawing.h

void draw_context_image(App&, const Rect&, const std::string&, const std::string&) {}

void draw_gallery_image(App&, int) {}

void draw_gallery_grid_chrome(App&, int) {}

void release_gallery_textures(App&) {}

// app/gallery/gallery_view.h

bool gallery_key(App&, std::uint32_t, bool, bool, bool)
{
    return false;
}

bool gallery_pan(App&, int, float, float)
{
    return false;
}

void gallery_step(App&, int, int, bool) {}

void gallery_zoom(App&, int, float, float, float) {}

GalleryView* pane_gallery(Pane&)
{
    return nullptr;
}

bool gallery_wheel(App&, int, int, int, int)
{
    return false;
}

bool pane_image_view(const Pane&)
{
    return false;
}

const char* gallery_help_key(App&, int, int, int)
{
    return nullptr;
}

std::string gallery_image_at(App&, Pane&, int, int)
{
    return {};
}

bool gallery_pointer_up(App&)
{
    return false;
}

std::string gallery_up_address(App&, Pane&)
{
    return {};
}

bool gallery_pointer_down(App&, int, int, int, int)
{
    return false;
}

bool gallery_pointer_motion(App&, int, int)
{
    return false;
}

// app/gallery/image_loading.h

void poll_images(App&) {}

// app/gallery/image_placeholders.h

void draw_image_loading(App&, int, const Rect&, float) {}

// app/hypertext/context_links.h

void follow_context_link(App&, const std::string&) {}

std::string context_page_address(App&, bool&)
{
    return {};
}

// app/hypertext/context_panel.h

void refresh_context_panel(App&) {}

void show_quote_in_context(App&, int, std::size_t) {}

// app/media/marks_and_sections.h

void media_action(App&, const std::string&) {}

void audio_toggle_ab(App&) {}

void audio_toggle_loop(App&) {}

// app/media/media_panel_drawing.h

void draw_media_panel(App&) {}

void draw_media_fullscreen(App&) {}

// app/media/media_panel_input.h

bool media_panel_key(App&, const SDL_KeyboardEvent&)
{
    return false;
}

void click_media_panel(App&, int, int) {}

std::string media_panel_hover(App&, int, int)
{
    return {};
}

void toggle_media_controls(App&) {}

bool media_fullscreen_event(App&, const SDL_Event&)
{
    return false;
}

bool right_click_media_panel(App&, int, int)
{
    return false;
}

void toggle_media_fullscreen(App&) {}

// app/media/open_media_address.h

bool play_audio(App& app, const std::string&, std::string_view, std::string_view)
{
    say_not_built(app);
    return false;
}

std::string canonical_media_address(std::string_view)
{
    return {};
}

// app/media/player_transport.h

void audio_skip(App&, double) {}

void audio_stop(App&) {}

void audio_toggle(App& app)
{
    say_not_built(app);
}

void shutdown_audio(App&) {}

void audio_set_speed(App&, int) {}

void close_media_panel(App&) {}

void toggle_media_panel(App& app)
{
    say_not_built(app);
}

// app/media/player_upkeep.h

void update_audio(App&) {}

// app/reading/footnote_overlay_drawing.h

bool in_footnote_overlay(const App&, int, float, float)
{
    return false;
}

void draw_footnote_overlay(App&, int, const Rect&) {}

std::optional<LinkHit> footnote_overlay_link(const App&, int, float, float)
{
    return {};
}

bool click_footnote_overlay(App&, int, float, float)
{
    return false;
}

// app/reading/page_bar.h

int page_view_at(App&, int, int)
{
    return kNoView;
}

const char* page_help_key(App&, int, int, int)
{
    return nullptr;
}

void page_pointer_up(App&) {}

void draw_page_chrome(App&, int) {}

bool page_pointer_down(App&, int, int, int)
{
    return false;
}

bool page_pointer_drag(App&, int, int)
{
    return false;
}

// app/reading/page_tile_hooks.h

void draw_page_tiles(App&, int, const Rect&, float, float) {}

void pump_page_tiles(App&) {}

void release_page_tiles(App&) {}

// app/reading/paged_view.h

int page_bar_h(const App&)
{
    return 0;
}

bool pane_paged(const App&, const Pane&)
{
    return false;
}

void paginate_pane(App&, Pane&, int, float) {}

float spread_scroll(const Pane&, unsigned)
{
    return 0;
}

void page_goto_spread(App&, Pane&, unsigned) {}

int pane_page_columns(App&, Pane&)
{
    return 1;
}

bool page_turn(App&, Pane&, int)
{
    return false;
}

void set_paged(App& app, Pane&, bool)
{
    say_not_built(app);
}

unsigned spread_at(const Pane&, float)
{
    return {};
}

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

// app/search/engine_additions.h

void poll_search_engine_adds(App&) {}

// app/search/search_bar.h

void run_search(App& app, const std::string&)
{
    say_not_built(app);
}

void init_search(App&) {}

void search_site(App& app, const std::string&)
{
    say_not_built(app);
}

void show_search_bar(App& app)
{
    say_not_built(app);
}

std::string search_engine_id(const App&)
{
    return {};
}

void toggle_search_bar(App& app)
{
    say_not_built(app);
}

std::string search_from_location(const App&, const std::string&)
{
    return {};
}

void select_search_engine(App&, const std::string&) {}

void toggle_search_engine(App&, const std::string&) {}

void add_search_engine_from(App& app, const std::string&)
{
    say_not_built(app);
}

void set_preferred_languages(App&, std::vector<std::string>) {}

void apply_preferred_languages(const App&) {}

// app/speech/speech_page_tracking.h

void speech_action(App&, const std::string&) {}

void update_speech(App&) {}

// app/speech/speech_panel.h

void draw_speech_panel(App&) {}

void click_speech_panel(App&, int, int) {}

void release_speech_seek(App&, int) {}

bool right_click_speech_panel(App&, int, int)
{
    return false;
}

// app/speech/speech_reader.h

void speech_seek(App&, double) {}

void stop_speech(App&) {}

bool speech_active(const App&)
{
    return false;
}

Selection speech_spoken(App&, int)
{
    return {};
}

void speech_toggle(App& app)
{
    say_not_built(app);
}

double speech_position(const App&)
{
    return {};
}

bool speech_following(const App&)
{
    return false;
}

Selection speech_highlight(App&, int)
{
    return {};
}

Rgba speech_read_color(Rgba)
{
    return {};
}

void close_speech_panel(App&) {}

void place_speech_cursor(App& app, std::optional<Caret>, bool)
{
    say_not_built(app);
}

void toggle_speech_panel(App& app)
{
    say_not_built(app);
}

}  // namespace quorvel::app

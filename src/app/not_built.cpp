// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "app/code/go_to_definition.h"
#include "app/code/lsp_pump.h"
#include "app/discovery/page_info.h"
#include "app/discovery/page_panel.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/related_sites_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "app/hypertext/context_links.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/quote_marks.h"
#include "app/identity/gemini_identity_commands.h"
#include "app/identity/identities_panel.h"
#include "app/media/marks_and_sections.h"
#include "app/media/media_panel_drawing.h"
#include "app/media/media_panel_input.h"
#include "app/media/open_media_address.h"
#include "app/media/player_transport.h"
#include "app/media/player_upkeep.h"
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

// app/code/go_to_definition.h

bool go_to_definition(App& app, int, const Caret&)
{
    say_not_built(app);
    return false;
}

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

// app/hypertext/context_links.h

void follow_context_link(App&, const std::string&) {}

std::string context_page_address(App&, bool&)
{
    return {};
}

// app/hypertext/context_panel.h

void refresh_context_panel(App&) {}

void show_quote_in_context(App&, int, std::size_t) {}

// app/hypertext/hover_preview.h

void draw_preview_badge(App&, int) {}

void commit_split_preview(App&) {}

void revert_split_preview(App&) {}

void update_split_preview(App&) {}

// app/hypertext/margin_marks.h

std::vector<MarginIcon> bookmark_icons(App&, Pane&)
{
    return {};
}

void select_bookmark(App&, int, const std::string&) {}

std::vector<MarginIcon> annotation_icons(App&, Pane&)
{
    return {};
}

const BookmarkMark* bookmark_icon_at(App&, Pane&, float, float)
{
    return nullptr;
}

const AnnotationMark* annotation_icon_at(App&, Pane&, float, float)
{
    return nullptr;
}

bool bookmark_marks_fresh(const Pane&)
{
    return false;
}

bool annotation_marks_fresh(const Pane&)
{
    return false;
}

// app/hypertext/page_marks.h

int bookmarks_in_page(App&, Pane&)
{
    return 0;
}

void select_annotation(App& app, int, const std::string&)
{
    say_not_built(app);
}

void update_bookmark_marks(App&, Pane&) {}

void update_annotation_marks(App&, Pane&) {}

// app/hypertext/quote_marks.h

void jump_quote(App& app, int, std::size_t, bool)
{
    say_not_built(app);
}

int quote_icon_at(App&, Pane&, float, float)
{
    return -1;
}

int quote_span_at(App&, Pane&, float, float)
{
    return -1;
}

std::string quote_tooltip(App&, int, std::size_t)
{
    return {};
}

const std::vector<QuoteLink>& quote_links_of(DocBuffer&)
{
    static const std::vector<QuoteLink> none{};
    return none;
}

void draw_quote_marks(App&, int, float, float, float) {}

const std::vector<QuoteLink>& view_quote_links(App&, Pane&)
{
    static const std::vector<QuoteLink> none{};
    return none;
}

void collect_context_quotes(App&, Pane&, std::optional<Caret>) {}

int quote_at(App&, Pane&, float, float)
{
    return -1;
}

// app/identity/gemini_identity_commands.h

void identity_command(App& app, UiCommand, const std::string&)
{
    say_not_built(app);
}

// app/identity/identities_panel.h

void note_gemini_identity(App&, const FetchJob&) {}

void show_identities(App& app)
{
    say_not_built(app);
}

void show_identities(App& app, IdentitySection)
{
    say_not_built(app);
}

void identity_ui_state(App&, UiState&) {}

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

// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "app/code/lsp_pump.h"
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
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/quote_marks.h"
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

// app/code/lsp_pump.h

void poll_lsp(App&) {}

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

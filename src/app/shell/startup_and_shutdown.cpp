#include "app/shell/startup_and_shutdown.h"

#include <algorithm>
#include <iostream>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>

#include "app/about/startup_report.h"
#include "app/downloads/download_history.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/status_line.h"
#include "app/fetch/fetch_jobs.h"
#include "app/gallery/gallery_drawing.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/gamepad.h"
#include "app/library/bookmark_commands.h"
#include "app/library/drafts.h"
#include "app/media/player_transport.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/sheet_memory_flush.h"
#include "app/search/search_bar.h"
#include "app/shell/app.h"
#include "app/shell/frame_loop.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/session.h"
#include "app/shell/start_documents.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/central_area.h"
#include "app/views/text_zoom.h"
#include "app/views/view_style.h"
#include "app/windows/dock_layout.h"
#include "app/windows/float_window.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/threads.h"
#include "foundation/view_settings.h"
#include "store/annotation_layers.h"
#include "store/bookmarks_file.h"
#include "store/cache_pruning.h"
#include "store/database.h"
#include "store/input_history.h"
#include "store/subscriptions_file.h"
#include "style/style_pins.h"
#include "style/style_sheet_lookup.h"
#include "style/user_styles.h"
#include "typeset/fonts/font_discovery.h"
#include "ui/core/chrome_metrics.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr int kTinyFontPx = 9;
constexpr int kMinWindowSide = 64;
constexpr int kNarrowWindowWidth = 720;
constexpr ZoomSizes kNarrowWindowSizes{.body_px = 20, .heading_px = 28};

void load_settings(App& app)
{
    load_view_settings(app.view_settings);
    apply_preferred_languages(app);
    platform_auto_updates(app.view_settings.auto_updates);
    app.display_scale =
        app.options.ui_scale > 0 ? app.options.ui_scale : platform_default_ui_scale(app.window);
    app.ui_scale = app.display_scale * app.view_settings.ui_scale;
    set_chrome_scale(app.ui_scale);
}

void scale_default_sizes(App& app)
{
    const float scale = app.ui_scale;
    app.body_px = scaled(app.body_px, scale);
    app.heading_px = scaled(app.heading_px, scale);
    for (int& size : app.dock_sizes)
        size = scaled(size, scale);
    for (FloatWindow& window : app.tool_windows) {
        const WindowTraits& traits = window_traits(window.kind);
        const auto [x, y, w, h] = traits.rect;
        window.free_geom =
            window.geom = {scaled(x, scale), scaled(y, scale), scaled(w, scale), scaled(h, scale)};
        window.dock = traits.dock;
    }
}

std::string existing_font_file(const std::string& path)
{
    if (path.empty() || path_exists(path))
        return path;
    std::cerr << "Font file does not exist: " << path << " (falling back to FontConfig)\n";
    return {};
}

void load_chosen_style(App& app)
{
    ViewSettings& settings = app.view_settings;
    StyleChoice choice{settings.style, settings.style_colors, settings.style_fonts};
    if (std::string error; !load_style(choice, app.style, &error)) {
        std::cerr << "Style: " << error << " (using default)\n";
        settings.style = choice.base = "default";
        load_style(choice, app.style);
    }
    for (const std::string& warning : app.style.warnings)
        std::cerr << "style warning: " << warning << '\n';
    std::cerr << "style: " << settings.style << '\n';
    app.layout.set_style(&app.style);
    app.renderer.set_style(&app.style);
}

bool load_document_fonts(App& app)
{
    if (app.fonts.load(app.sdl_renderer, body_font_path(app), app.body_px, app.heading_px, app.style.fonts))
        return true;
    std::cerr
        << "Failed to load fonts via FontConfig. Pass a TTF with --font or install DejaVu/Liberation.\n";
    return false;
}

void load_chrome_fonts(App& app)
{
    const auto load = [&](Font& font, const FontFace& face, int size) {
        return !face.path.empty() && font.load(face, size, app.sdl_renderer);
    };
    if (!load(app.ui_font, ui_font_face(false), kUiFontPx))
        load(app.ui_font, app.fonts.pick(FontRole::regular).face(), kUiFontPx);
    load(app.ui_bold_font, ui_font_face(true), kUiFontPx);
    load(app.ui_tiny_font, app.ui_font.face(), kTinyFontPx);
    load(app.ui_small_font, app.ui_font.face(), kUiSmallFontPx);
    load(app.ui_small_bold_font, app.ui_bold_font.face(), kUiSmallFontPx);
    std::cerr << "chrome font: " << app.ui_font.face().path << " @ " << kUiFontPx << " px\n";
}

void load_annotation_layers(MarksState& marks)
{
    marks.annotation_layers = list_annotation_layers();
    marks.hidden_annotation_layers = database()->load_hidden_annotation_layers();
    const auto local = std::ranges::find(marks.annotation_layers, "local", &AnnotationLayer::scope);
    if (local != marks.annotation_layers.end())
        marks.active_annotation_layer = local->id;
}

void load_stored_lists(App& app)
{
    app.path_hist = stored_input_history("path");
    app.url_hist = stored_input_history("url");
    // A long list is read beside the first screen, and taken in by the frame that finds it read.
    app.bookmarks_reading = start_reading_bookmarks();
    app.subscriptions = load_subscriptions();
    load_annotation_layers(app);
    load_download_history(app);
}

void start_chrome(App& app)
{
    app.ui = std::make_shared<Ui>(platform_request_keyboard);
    if (!app.ui->init(app.window, app.sdl_renderer, app.ui_scale))
        std::cerr << "Warning: ImGui UI failed to init; continuing without menus\n";
}

void fit_text_to_window(App& app)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(app.window, &width, &height);
    if (std::min(width, height) >= kMinWindowSide) {
        app.window_w = width;
        app.window_h = height;
    }
    const int narrow_body_px = scaled(kNarrowWindowSizes.body_px, app.ui_scale);
    if (app.window_w <= kNarrowWindowWidth && narrow_body_px > app.body_px) {
        app.body_px = narrow_body_px;
        app.heading_px = scaled(kNarrowWindowSizes.heading_px, app.ui_scale);
    }
    app.default_body_px = app.body_px;
    load_site_zooms(app);
    apply_font_sizes(app);
}

void start_gamepad(App& app)
{
    open_first_gamepad(app);
    if (!app.gamepad)
        return;
    app.stick_cursor_on = true;
    note_stick_use(app);
}

void report_unsaved_drafts(App& app)
{
    const auto count = std::ranges::count_if(database()->list_drafts(), [&](const DraftHead& draft) {
        return std::ranges::count(app.buffers, draft.key, &DocBuffer::doc_key) == 0;
    });
    if (count > 0)
        flash_status(app, counted(count, "unsaved draft") + " — File → Drafts");
}

/// Every thread the program started ends before the program does, and with it what the threads read.
void end_background_work(App& app)
{
    cancel_every_fetch(app);
    end_started_threads();
}

/// The documents, with their histories and tallies, and the views' layouts of them are left to the system as
/// the process ends: a document of a million nodes freed node by node would hold the end up for a third of a
/// second. Never destroyed, they stay reachable, so a leak check still tells whatever was lost apart from
/// them; a program started again in the same process frees those left before it.
void leave_documents_to_the_end(App& app)
{
    struct Left {
        std::list<DocBuffer> buffers;
        std::vector<ClosedTab> closed_tabs;
        std::vector<LayoutResult> layouts;
    };
    static Left& left = *new Left;
    left = {};
    left.buffers = std::exchange(app.buffers, {});
    left.closed_tabs = std::exchange(app.closed_tabs, {});
    for (Pane& pane : app.panes)
        left.layouts.push_back(std::exchange(pane.layout, {}));
}

}  // namespace

bool app_init(App& app)
{
    // Before anything is read or written there, so that what a kill left is gone once the program is up.
    remove_abandoned_state_siblings();
    load_settings(app);
    print_startup_report(app);
    // A frame that decodes large pictures would otherwise hold an ending program up for seconds, also the
    // frame that has taken the request to end and goes on to draw.
    app.images.set_stop_asked([&app] { return !app.running || ending_asked(); });
    // A layout that measures a table of a million cells would hold the end up as long; once the request to
    // end has been taken, the layouts of the shutdown run whole.
    app.layout.set_stop_asked([] { return ending_asked(); });
    scale_default_sizes(app);

    app.font_path = existing_font_file(app.options.font);
    app.font_env_path = existing_font_file(environment_value("QUORVEL_FONT"));
    app.styles = list_styles();
    app.style_pins = load_style_pins();
    init_search(app);
    load_chosen_style(app);
    if (!load_document_fonts(app))
        return false;
    load_chrome_fonts(app);
    create_cursors(app);
    reset_blink(app);

    load_stored_lists(app);
    prune_image_caches();
    open_start_documents(app);
    update_title(app);
    apply_view_settings(app, false);
    start_chrome(app);
    fit_text_to_window(app);
    start_gamepad(app);

    record_start_pages(app);
    place_windows(app);
    place_centre_rows(app);
    navigate_start_addresses(app);
    if (app.options.open_path.empty() && !app.options.new_session)
        restore_session(app);
    app.session_autosave = true;
    report_unsaved_drafts(app);
    return true;
}

void app_shutdown(App& app)
{
    for (const DocBuffer& buffer : app.buffers)
        stash_draft(app, buffer.id);
    save_session(app);
    flush_sheet_memories(app, true);
    shutdown_audio(app);
    SDL_StopTextInput(app.window);
    release_pane_rasters(app);
    release_status_pictures(app.status_pictures);
    release_gallery_textures(app);
    release_page_tiles(app);
    app.ui->shutdown();
    app.gamepad.reset();
    destroy_cursors(app);
    end_background_work(app);
    // Each change of the bookmarks was written as it was made: nothing of them is left to save.
    leave_bookmarks_to_the_end(app);
    leave_documents_to_the_end(app);
}

}  // namespace quorvel::app

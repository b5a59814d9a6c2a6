#include "app/shell/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>

#include "app/chrome_state/chrome_frame.h"
#include "app/clipboard/selection_text_job.h"
#include "app/clipboard/x11_selections.h"
#include "app/code/lsp_pump.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/related_sites_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/downloads/download_folder_choice.h"
#include "app/drawing/draw_windows.h"
#include "app/drawing/hover_tooltip.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/split_chrome.h"
#include "app/drawing/status_line.h"
#include "app/fetch/fetch_completion.h"
#include "app/fetch/subscriptions.h"
#include "app/gallery/image_loading.h"
#include "app/history/nav_history.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/split_history.h"
#include "app/identity/nostr_compose.h"
#include "app/input/event_dispatch.h"
#include "app/input/gamepad.h"
#include "app/input/pointer_drag.h"
#include "app/input/touch.h"
#include "app/library/bookmark_commands.h"
#include "app/library/drafts.h"
#include "app/media/media_panel_drawing.h"
#include "app/media/player_upkeep.h"
#include "app/prompts/file_dialog.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/sheet_memory_flush.h"
#include "app/search/engine_additions.h"
#include "app/shell/app.h"
#include "app/shell/doc_buffer.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/panel_documents.h"
#include "app/shell/session.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_page_tracking.h"
#include "app/views/folds.h"
#include "app/views/view_layout.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_stack.h"
#include "foundation/huge_pages.h"
#include "foundation/work_apart.h"
#include "layout/drawing/window_copies.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// How long input pauses before views are laid out again for the letters to come, so that a scroll of
/// many steps is not held up between them.
constexpr Ticks kPauseBeforeHandingOnMs = 100;

/// The rest of the program works in pixels, where SDL reports the pointer in window units.
void scale_to_pixels(SDL_Event& event, float density)
{
    const auto scale = [density](auto&... coordinates) { ((coordinates *= density), ...); };
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
        return scale(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: return scale(event.button.x, event.button.y);
    case SDL_EVENT_MOUSE_WHEEL: return scale(event.wheel.mouse_x, event.wheel.mouse_y);
    case SDL_EVENT_DROP_FILE:
    case SDL_EVENT_DROP_TEXT:
    case SDL_EVENT_DROP_BEGIN:
    case SDL_EVENT_DROP_COMPLETE:
    case SDL_EVENT_DROP_POSITION: return scale(event.drop.x, event.drop.y);
    default: return;
    }
}

/// Escape acts at once, past the chrome, and so must wait for what was typed into a field before it.
bool take_next_event(App& app, SDL_Event& event)
{
    const auto next = [&](SDL_EventAction action) {
        return SDL_PeepEvents(&event, 1, action, SDL_EVENT_FIRST, SDL_EVENT_LAST) > 0;
    };
    if (!next(SDL_PEEKEVENT))
        return false;
    const bool escape = event.type == SDL_EVENT_KEY_DOWN && event.key.key == SDLK_ESCAPE;
    return !(escape && app.ui->want_capture_keyboard() && app.ui->input_queued()) && next(SDL_GETEVENT);
}

/// Whether keys go to the focused view's document: not to a field or menu of the chrome, nor to a prompt
/// such as the find bar.
bool keys_reach_document(App& app)
{
    return !app.ui->want_capture_keyboard() && !prompt_has_keys(app);
}

/// What keys may change of the focused view, in which its own picture shows them before the chrome does.
struct FocusedView {
    int focus = 0;
    BufferId buffer = kNoBuffer;
    std::uint64_t edits = 0;
    Selection sel;
    double scroll = 0;
    bool keys_reach_document = false;
};

FocusedView focused_view(App& app)
{
    const Pane& pane = focused_pane(app);
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    return {
        .focus = app.focus,
        .buffer = pane.buffer,
        .edits = buffer ? buffer->edits : 0,
        .sel = pane.sel,
        .scroll = pane.scroll_y,
        .keys_reach_document = keys_reach_document(app),
    };
}

/// A view that keys alone scrolled, and that changed nothing else of it, is being read; anything else a
/// person does ends that for every view. A pointer that only moves, as it does while a person reads, ends
/// nothing.
void note_moves_by_keys(App& app, const FocusedView& before, const FocusedView& after, bool keys_alone)
{
    if (!app.answering_input)
        return;
    const bool read_on = keys_alone && after.focus == before.focus && after.buffer == before.buffer &&
                         after.edits == before.edits && after.scroll != before.scroll;
    for (Pane& pane : app.panes)
        pane.moved_by_keys_alone = false;
    if (read_on)
        focused_pane(app).moved_by_keys_alone = true;
}

/// Answers whether the events were keys alone, and all they changed on screen may be in the focused view:
/// where it scrolled to, as after a Page Down, or its text, caret or selection, as after a typed letter. The
/// chrome's answers to them, such as the status bar's counts or the tab's mark, may follow a moment later.
/// An input method's text still being composed is no key, and its frame goes whole, as ever.
bool dispatch_events(App& app)
{
    app.answering_input = false;
    begin_frame_inputs(app);
    const FocusedView before = focused_view(app);
    bool keys_alone = true;
    bool typed = false;
    SDL_PumpEvents();
    for (SDL_Event event; take_next_event(app, event);) {
        if (const float density = SDL_GetWindowPixelDensity(app.window); density > 0)
            scale_to_pixels(event, density);
        app.last_event = now_ticks();
        const bool text = event.type == SDL_EVENT_TEXT_INPUT;
        const bool key = text || event.type == SDL_EVENT_KEY_DOWN || event.type == SDL_EVENT_KEY_UP;
        if (!key)
            app.last_other_than_key = app.last_event;
        keys_alone = keys_alone && key;
        typed = typed || text;
        handle_event(app, event);
    }
    const FocusedView after = focused_view(app);
    note_moves_by_keys(app, before, after, keys_alone && !typed);
    if (!keys_alone || after.focus != before.focus)
        return false;
    // Text that a field or the find bar took changes the chrome first, whatever it also scrolls.
    const bool scrolled = !typed && after.scroll != before.scroll;
    const bool edited = before.keys_reach_document && after.keys_reach_document &&
                        after.buffer == before.buffer &&
                        (after.edits != before.edits || after.sel != before.sel);
    return scrolled || edited;
}

void collect_background_work(App& app)
{
    update_touch(app);
    sync_nav_history(app);
    poll_fetches(app);
    do_owed_searches(app);
    poll_lsp(app);
    poll_download_folder_picks(app);
    poll_file_dialog(app);
    poll_subscriptions(app);
    take_read_bookmarks(app);
    update_audio(app);
    update_speech(app);
    expire_selection_transfers();
}

void hold_off_screen_saver_for_video(App& app)
{
    const bool video_playing = app.audio.state == AudioState::Playing && app.audio.video_w > 0;
    if (std::exchange(app.screensaver_off, video_playing) == video_playing)
        return;
    if (video_playing)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

/// A key's picture does not wait for a draft or the session falling due with it: the next frame writes them.
void autosave(App& app)
{
    sync_nav_history(app);
    if (app.answering_input)
        return;
    autosave_drafts(app);
    refresh_drafts_pages(app);
    autosave_session(app);
    flush_sheet_memories(app, false);
}

void update_followers(App& app)
{
    poll_shared_state(app);
    update_split_preview(app);
    update_split_history(app);
    update_sitemap(app);
    poll_search_engine_adds(app);
    update_related_sites(app);
    update_nostr_post(app);
    update_page_panel(app);
}

/// How long a frame waits for the text of a selection made apart: time enough for a short one, which is
/// then offered at once; a long one is offered by the frame in which it is ready.
constexpr std::chrono::microseconds kPrimaryTextPatience{2000};

void offer_finished_primary_text(App& app, std::chrono::microseconds patience)
{
    if (!app.primary_job)
        return;
    if (!app.primary_job->wait_for(patience)) {
        // The next selection from the same place is as long to make, and is not waited for.
        if (patience > std::chrono::microseconds{})
            app.primary_slow_anchor = app.primary_job->selection().anchor;
        return;
    }
    app.primary_slow_anchor =
        app.primary_job->made_within(kPrimaryTextPatience) ? Caret{} : app.primary_job->selection().anchor;
    std::string text = app.primary_job->take_text();
    app.primary_job.reset();
    if (!text.empty())
        set_primary_selection_text(std::move(text));
    else
        give_up_primary_claim();
}

/// Only a change that the person made counts: not one that comes with another view or buffer.
void offer_primary_selection(App& app)
{
    offer_finished_primary_text(app, {});
    const bool had_input = std::exchange(app.input_seen, false);
    if (app.drag_select)
        return;
    Pane& pane = focused_pane(app);
    const bool same_view = std::exchange(app.primary_view, app.focus) == app.focus;
    const bool same_buffer = std::exchange(app.primary_buffer, pane.buffer) == pane.buffer;
    const bool changed = std::exchange(app.primary_sel, pane.sel) != pane.sel;
    if (!had_input || !same_view || !same_buffer || !changed || pane.sel.anchor == pane.sel.active)
        return;
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer)
        return;
    // A later change makes an earlier text that is not ready yet a thing of the past.
    app.primary_job.reset();
    const Document& doc = doc_of(app, pane);
    if (!copied_apart(doc, pane.sel)) {
        if (std::string text = copied_text(app, pane); !text.empty())
            set_primary_selection_text(std::move(text));
        else
            give_up_primary_claim();
        return;
    }
    // The selection is made now, and another program that asks for it before its text is ready waits for it.
    claim_primary_selection();
    const bool long_before = app.primary_slow_anchor == pane.sel.anchor;
    app.primary_job = SelectionTextJob::start(doc, pane.sel, view_folds(app, pane));
    offer_finished_primary_text(app, long_before ? std::chrono::microseconds{} : kPrimaryTextPatience);
}

/// The software renderer draws into the window's own pixels, which stay as they are from frame to frame.
bool keeps_window_pixels(const App& app)
{
    return SDL_strcmp(SDL_GetRendererName(app.sdl_renderer), SDL_SOFTWARE_RENDERER) == 0;
}

void begin_window_frame(App& app)
{
    int window_w = 0;
    int window_h = 0;
    SDL_GetCurrentRenderOutputSize(app.sdl_renderer, &window_w, &window_h);
    begin_copies(app.window_copies, keeps_window_pixels(app), window_w, window_h);
}

/// Where the windows that float over the tiles draw, or nothing where one of them is docked, which lies
/// beside the tiles and moves them.
std::optional<std::vector<Rect>> floating_reaches(App& app)
{
    std::vector<Rect> reaches;
    for (const FloatWindow* window : float_stack(app, false)) {
        if (window->dock != Dock::Floating)
            return std::nullopt;
        reaches.push_back(drawn_reach(*window));
    }
    return reaches;
}

/// A view that the input only scrolled, or typed into, is sent to the screen before the chrome's frame runs,
/// which takes as long again, where the window keeps what the frame before showed and nothing of the chrome
/// lies over the view: no menu, popup or tip, as the frame before drew them, nor one that is open now. A
/// window that floats over the view stays on the screen as the frame before left it, and the view's rows
/// above and below it go first; the window is drawn again with the frame, and the rows it lies across go
/// with its end. In a split it is the focused tile, unless the line that joins two carets in one document
/// may cross it; the divider and the compare track lie beside the tiles.
void show_keyed_view_first(App& app)
{
    const WindowCopies& copies = app.window_copies;
    int window_w = 0;
    int window_h = 0;
    SDL_GetCurrentRenderOutputSize(app.sdl_renderer, &window_w, &window_h);
    const bool window_kept = keeps_window_pixels(app) && !copies.screen_lost && window_w == copies.window_w &&
                             window_h == copies.window_h;
    const bool tile_alone = app.split ? (app.focus == kMainView || app.focus == kSplitView) &&
                                            !(app.tile_axis == TileAxis::Columns && shared_doc(app))
                                      : app.focus == kMainView;
    const std::optional<std::vector<Rect>> floating = floating_reaches(app);
    const bool view_alone =
        tile_alone && floating && !app.tab_drop && app.dock_zone == Dock::Floating && !app.media_fullscreen;
    if (!window_kept || !view_alone || app.ui->popup_open() || !may_show_first(app, app.focus, *floating))
        return;
    // The pointer now lies over another part of the page.
    refresh_hover(app, app.ui->want_capture_mouse());
    begin_window_frame(app);
    show_view_first(app, app.focus, *floating);
}

void lay_out_and_run_chrome(App& app, bool view_keyed)
{
    sync_window_size(app);
    take_first_page_counts(app);
    lay_out_bands_ahead(app);
    relayout_if_needed(app);
    if (view_keyed && !ending_asked())
        show_keyed_view_first(app);
    // What the pointer rests on is found again in the layout just made before the chrome reads it, as the
    // Context panel does: after an edit, the number of a quote link may name another one.
    refresh_hover(app, app.ui->want_capture_mouse());
    run_chrome(app);
    poll_gamepad_axes(app);
    relayout_if_needed(app);
    apply_pending_scroll(app);
    refresh_hover(app, app.ui->want_capture_mouse());
}

void draw_tiles(App& app)
{
    draw_panes(app);
    draw_dock_gutters(app);
    draw_split_chrome(app);
}

void draw_tile_bars(App& app)
{
    app.ui->render_embedded_panel(app.sdl_renderer, UiPanelLayer::EditBar, &app.window_copies);
    // The find bar of a document window is drawn with that window.
    if (is_tile_slot(app.focus))
        app.ui->render_embedded_panel(app.sdl_renderer, UiPanelLayer::FindBar, &app.window_copies);
}

/// Tells the window's copies of the tiles' pictures where the parts of the frame that may lie over the
/// tiles, and draw there as they please, are drawn.
void note_frame_parts(App& app)
{
    // The gutters of docked windows go with the windows; the split's chrome tells where it drew.
    const std::vector<FloatWindow*> windows = float_stack(app, false);
    const bool docked = std::ranges::any_of(
        windows, [](const FloatWindow* window) { return window->dock != Dock::Floating; });
    const bool docking = app.tab_drop || app.dock_zone != Dock::Floating;
    if (docked || docking || app.media_fullscreen) {
        note_drawn_anywhere(app.window_copies);
        return;
    }
    // A floating window draws within its frame and its shadow, and only there need the view's picture be
    // copied again in the next frame, as when it moves or closes; a frame with a window open over a long
    // thread then sends the window and what changed, not the whole screen.
    for (const FloatWindow* window : windows)
        note_drawn(app.window_copies, drawn_reach(*window));
}

void draw_frame(App& app)
{
    pump_page_tiles(app);
    if (!app.view_shown_first)
        begin_window_frame(app);
    // The chrome's geometry is finished first, so that the window is not cleared where its bars will be
    // painted whole.
    app.ui->prepare_render();
    if (!app.media_fullscreen) {
        draw_tiles(app);
        app.window_copies.tiles_drawn = app.window_copies.drawn.size();
        draw_tile_bars(app);
    }
    draw_floats(app);
    draw_status_bar(app);
    draw_dock_preview(app);
    draw_hover_tooltip(app);
    draw_media_fullscreen(app);
    note_frame_parts(app);
    present_frame(app);
}

/// Whether input that a person gave waits for a frame: in the queue, or taken by the chrome and held for its
/// next frame, as it holds a letter that came with its key's press, so that each frame sees one change of
/// the keys.
bool input_held(const App& app)
{
    return input_waits() || (app.ui && app.ui->input_queued());
}

/// Keeps to the display's rate where presenting does not wait for it, but not past a person's input,
/// which starts the next frame at once.
void wait_out_refresh(const App& app, const LoopWaits& waits, std::uint64_t frame_start_ns)
{
    constexpr float kUsualRefreshHz = 60;
    constexpr std::uint64_t kLookEveryNs = SDL_NS_PER_MS;
    const SDL_DisplayMode* const mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(app.window));
    const float rate = mode && mode->refresh_rate > 0 ? mode->refresh_rate : kUsualRefreshHz;
    const auto period_ns = static_cast<std::uint64_t>(static_cast<float>(SDL_NS_PER_SECOND) / rate);
    // A millisecond is left over, lest the sleep overshoot a vertical blank that would have paced the frame.
    const std::uint64_t end_ns = frame_start_ns + period_ns - SDL_NS_PER_MS;
    for (std::uint64_t now = waits.now_ns(); now < end_ns && !input_held(app); now = waits.now_ns()) {
        // A wait on the queue ends the moment a key comes, where a sleep would hold it to the sleep's end;
        // but an event already queued, which is not input, would end every such wait at once.
        const auto whole_ms = static_cast<std::int32_t>((end_ns - now) / SDL_NS_PER_MS);
        const bool queue_empty =
            SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) == 0;
        if (whole_ms > 0 && queue_empty)
            waits.wait_for_event(whole_ms);
        else
            waits.delay(std::min(end_ns - now, kLookEveryNs));
    }
}

}  // namespace

bool input_waits()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_TEXT_INPUT) > 0 ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_EVENT_MOUSE_WHEEL) > 0;
}

bool resize_waits()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_WINDOW_RESIZED,
                          SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED) > 0;
}

bool showing_waits()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_WINDOW_SHOWN, SDL_EVENT_WINDOW_EXPOSED) > 0;
}

bool ending_asked()
{
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_EVENT_QUIT);
}

void run_frame(App& app)
{
    window_wait().renew();
    // A first screen drawn before the window system showed the window was never seen: it is drawn once more
    // before the rest of its document is laid out.
    if (!showing_waits())
        finish_first_screens(app);
    // Input that waits goes first: its layouts leave out no more than the band's rows need.
    if (!input_waits())
        settle_rows_left_out(app);
    // Nor is a share of the measuring after a pause done before a new size of the window that waits, which
    // lays the views out anew: the step would wait for it.
    if (now_ticks() - app.last_event >= kPauseBeforeHandingOnMs && !input_waits() && !resize_waits()) {
        if (lay_out_again_to_hand_on(app))
            app.free_pages_kept = true;
        fit_context_room(app);
    }
    const bool view_keyed = dispatch_events(app);
    collect_background_work(app);
    hold_off_screen_saver_for_video(app);
    autosave(app);
    update_followers(app);
    // A frame that has taken the request to end shows nothing more: its layouts, which nothing asks to give
    // up once the request is taken, would hold the end up as long as a whole layout of the document takes.
    if (!app.running)
        return;
    lay_out_and_run_chrome(app, view_keyed);
    offer_primary_selection(app);
    // Nor does a frame draw once a request to end has come during its layouts, which gave up for it: the
    // next frame takes the request, and the marks and pictures drawn for a view nobody will see would hold
    // the end up for as long as a count of the whole document takes.
    if (ending_asked())
        return;
    draw_frame(app);
    poll_images(app);
    app.images.trim();
    let_go_of_layout_room_at_rest(app, now_ticks());
}

LoopWaits system_waits()
{
    return {
        .now_ns = [] { return SDL_GetTicksNS(); },
        .wait_for_event = [](std::int32_t ms) { return SDL_WaitEventTimeout(nullptr, ms); },
        .delay = [](std::uint64_t ns) { SDL_DelayNS(ns); },
    };
}

void run_main_loop(App& app, const LoopWaits& waits)
{
    app.last_event = app.last_other_than_key = now_ticks();
    while (app.running) {
        const std::uint64_t frame_start_ns = waits.now_ns();
        run_frame(app);
        waits.frame_ended();
        wait_out_refresh(app, waits, frame_start_ns);
        if (const int rest = time_to_next_frame(app, now_ticks()); app.running && rest > 0) {
            // At rest a document holds its layout once, not also the room of the layouts before it.
            if (std::exchange(app.free_pages_kept, false))
                return_free_pages();
            waits.wait_for_event(rest);
        }
    }
}

}  // namespace quorvel::app

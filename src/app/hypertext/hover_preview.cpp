/*
 * Shows the target of a link hovered in the main tile in the split tile for a while, and then
 * either puts back what was there or keeps the target. update_split_preview is the driver and has
 * to be called repeatedly, since the waits are measured by comparing times between calls. The
 * first preview saves the split tile's buffer, selection and scroll position; revert_split_preview
 * restores them, while commit_split_preview forgets them and records the page in the history.
 * Files and pages that have no buffer are put into one scratch buffer, which is reused from link
 * to link and removed or adopted at the end.
 */
#include "app/hypertext/hover_preview.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <SDL3/SDL.h>

#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/history/nav_history.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/tile_pages.h"
#include "app/library/drafts.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "document/links.h"
#include "foundation/files.h"
#include "import/format_choice.h"
#include "import/pandoc.h"
#include "services/reference/archive_addresses.h"
#include "services/remote_addresses.h"
#include "services/smallnet/smallnet_address.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

using theme::kPalette;

constexpr Ticks kLocalWaitMs = 250;
constexpr Ticks kRemoteWaitMs = 450;
// The comparison is strict: a pointer that left at 1000 keeps the preview at 1349 and loses it at
// 1350.
constexpr Ticks kLeaveGraceMs = 349;

/// What a preview would show: a buffer, at a place in it or at the top.
struct PreviewTarget {
    BufferId buffer = kNoBuffer;
    std::optional<Caret> caret;
};

bool tab_holds(const App& app, BufferId id)
{
    return std::ranges::find(app.tabs, id) != app.tabs.end();
}

bool shown_in_a_view(const App& app, BufferId id)
{
    return std::ranges::any_of(live_views(app), [&](int view) { return app.panes[view].buffer == id; });
}

void drop_scratch(App& app)
{
    // The id is forgotten whether or not the buffer is removed. One that a view or a tab still
    // holds thus stops being scratch, and the next preview cannot overwrite it.
    const BufferId scratch = std::exchange(app.preview_scratch, kNoBuffer);
    if (scratch != kNoBuffer && find_buf(app, scratch) && !shown_in_a_view(app, scratch) &&
        !tab_holds(app, scratch))
        remove_buffer(app, scratch);
}

/// A reused scratch buffer starts afresh: nothing of the last preview may be undone into this one.
BufferId scratch_buffer(App& app, Document doc, const std::string& path)
{
    // A buffer is added only if the last one is gone; otherwise its id stays the same and just the
    // contents are replaced.
    if (!find_buf(app, app.preview_scratch))
        app.preview_scratch = add_buffer(app, parse_document("", ""), "");
    DocBuffer& buffer = buf(app, app.preview_scratch);
    buffer.doc = std::move(doc);
    buffer.folds.clear();
    buffer.path = path;
    buffer.content_path = derived_content_path(path);
    buffer.dirty = false;
    buffer.placeholder = false;
    buffer.history.reset(buffer.doc, {});
    attach_draft(app, buffer.id);
    return buffer.id;
}

bool pointer_usable(App& app)
{
    const int x = static_cast<int>(std::lround(app.pointer_x));
    const int y = static_cast<int>(std::lround(app.pointer_y));
    // The upper bound is exclusive: in a window 800 high with a status bar of 24, row 775 is the
    // last that counts.
    return SDL_GetMouseFocus() == app.window && y >= static_cast<int>(app.chrome_top_h) &&
           y < app.window_h - status_bar_h && !over_float_chrome(app, x, y) &&
           !(app.ui && app.ui->want_capture_mouse());
}

std::string hovered_link(App& app, bool usable)
{
    if (app.dragging() || !app.view_settings.hover_preview || app.touch.count > 0 || !usable ||
        app.hover.link_view != kMainView)
        return {};
    const Pane& left = app.panes[kMainView];
    // The hover state alone is not enough; the pointer must also be left of the main tile's right
    // edge, or the link counts as left.
    return app.pointer_x < static_cast<float>(left.view_x + left.view_w) ? app.hover.link_href
                                                                         : std::string{};
}

Ticks wait_for(App& app, const std::string& href)
{
    // A relative link on a Gemini page shows no scheme of its own, so the base is looked at too;
    // such a link gets the longer wait.
    return is_in_app_remote_url(href) || is_gemini_url(link_base_url(app, kMainView)) ? kRemoteWaitMs
                                                                                      : kLocalWaitMs;
}

std::optional<PreviewTarget> local_target(App& app, const LinkTarget& link)
{
    if (is_pandoc_path(link.address))
        return std::nullopt;
    // A document that is already open is shown from its own buffer, with its edits, and the
    // scratch buffer is not touched.
    BufferId id = find_buffer(app, link.address);
    if (id == kNoBuffer) {
        if (!file_exists(link.address))
            return std::nullopt;
        id = scratch_buffer(app, load_doc(app, link.address), link.address);
    }
    PreviewTarget target{id, std::nullopt};
    // If the fragment is not found the caret stays empty, and the document is shown from the top.
    if (!link.fragment.empty())
        target.caret = jump_to_href(buf(app, id).doc, link.fragment);
    return target;
}

/// A page that is not cached yet is fetched once for each time its link is hovered: a failure is not
/// tried again until the pointer has moved to another link.
std::optional<PreviewTarget> remote_target(App& app, const std::string& href, const std::string& address)
{
    if (!ebook_download_url(address).empty())
        return std::nullopt;
    if (const CachedPage* const page = find_cached_page(app, address)) {
        Document doc = page->document;
        const BufferId id = scratch_buffer(app, std::move(doc), address);
        DocBuffer& buffer = buf(app, id);
        // The source and the observation travel with the scratch buffer, so that adopt_scratch can
        // pass them on if the page is kept.
        buffer.raw_source = page->body;
        buffer.observation = page->observation;
        return PreviewTarget{id, std::nullopt};
    }
    // Both tests must pass: the first avoids a second request for an address already on its way,
    // the second a retry under the same link. Returning nothing is not final, as a later call may
    // find the page in the cache.
    if (app.preview_fetch_address != address && app.preview_tried_href != href) {
        start_fetch(app, FetchPurpose::Preview, kSplitView, address, true, kNoBuffer, false);
        app.preview_fetch_address = address;
        app.preview_tried_href = href;
    }
    return std::nullopt;
}

std::optional<PreviewTarget> preview_target(App& app, const std::string& href)
{
    const LinkTarget link = resolve_link(app, kMainView, href);
    switch (link.kind) {
    // An anchor needs no other buffer; the split tile shows the main tile's buffer at the target.
    case LinkKind::Anchor: return PreviewTarget{app.panes[kMainView].buffer, link.caret};
    case LinkKind::Local: return local_target(app, link);
    case LinkKind::Remote: return remote_target(app, href, link.address);
    case LinkKind::None:
    case LinkKind::External: return std::nullopt;
    }
    return std::nullopt;
}

void show_preview(App& app, const std::string& href, const PreviewTarget& target)
{
    Pane& right = app.panes[kSplitView];
    // Saved only on the way into a preview. Going straight from one link to another would
    // otherwise save the first preview as the thing to return to.
    if (!app.preview_active) {
        app.preview_saved_buffer = right.buffer;
        app.preview_saved_selection = right.sel;
        app.preview_saved_scroll = right.scroll_y;
    }
    app.preview_active = true;
    app.split_shown_href = href;
    app.preview_buffer = target.buffer;
    if (!target.caret) {
        set_pane_view(app, kSplitView, target.buffer, {}, 0);
        return;
    }
    set_pane_view(app, kSplitView, target.buffer, selection_at(*target.caret), 0);
    // expand_ancestors_for_node is given no view, so the split tile is made the focus first. Folds
    // are opened before the scroll, because opening them changes where the caret lies.
    const BorrowedFocus focus(app, kSplitView);
    expand_ancestors_for_node(app, target.caret->node);
    scroll_caret_to_top(app, right);
}

void follow_pointer_away(App& app, bool usable, Ticks now)
{
    // No preview is up, so there is nothing to restore; only a page still being fetched for one
    // has to be called off.
    if (!app.preview_active) {
        app.split_shown_href.clear();
        cancel_preview_fetch(app);
        return;
    }
    const Pane& right = app.panes[kSplitView];
    // A pointer that has moved over to the split tile keeps the preview, so it can be read and
    // scrolled, and the countdown starts anew on leaving.
    if (usable && app.pointer_x >= static_cast<float>(right.view_x)) {
        app.preview_leave_since = 0;
        return;
    }
    // Zero means that no countdown is running; the first call after leaving only notes the time.
    if (app.preview_leave_since == 0)
        app.preview_leave_since = now;
    else if (now - app.preview_leave_since > kLeaveGraceMs)
        revert_split_preview(app);
}

void preview_hovered(App& app, const std::string& href, Ticks now)
{
    app.preview_leave_since = 0;
    // A remote link first hovered at 2000 is still waiting at 2449 and is tried at 2450. One
    // already shown is skipped, so its scroll position is not reset on each call.
    if (href == app.split_shown_href || now - app.preview_hover_since < wait_for(app, href))
        return;
    // While there is no target yet, whatever the split tile shows is left in place.
    if (const std::optional<PreviewTarget> target = preview_target(app, href))
        show_preview(app, href, *target);
}

}  // namespace

void update_split_preview(App& app)
{
    if (!app.split)
        cancel_fetches(app, kSplitView);
    if (!split_browsing(app)) {
        // A pending fetch is reason enough to revert, even if no preview has appeared, since its
        // page would have nowhere to go.
        if (app.preview_active || !app.preview_fetch_address.empty())
            revert_split_preview(app);
        app.preview_hover_href.clear();
        app.split_shown_href.clear();
        app.split_trail = {};
        return;
    }
    // Something else has put another buffer into the split tile. That choice stands: the preview
    // ends without restoring, and the saved buffer is forgotten so that it cannot replace the new
    // one.
    if (app.preview_active && app.panes[kSplitView].buffer != app.preview_buffer) {
        app.preview_active = false;
        app.preview_saved_buffer = kNoBuffer;
        drop_scratch(app);
    }

    const Ticks now = now_ticks();
    const bool usable = pointer_usable(app);
    const std::string href = hovered_link(app, usable);
    // Each change of link, including to none, restarts the wait and permits one new fetch attempt.
    if (href != app.preview_hover_href) {
        app.preview_hover_href = href;
        app.preview_hover_since = now;
        app.preview_tried_href.clear();
    }
    if (href.empty())
        follow_pointer_away(app, usable, now);
    else
        preview_hovered(app, href, now);
}

void revert_split_preview(App& app)
{
    // This precedes the test below because a fetch can be running before any preview is shown.
    cancel_preview_fetch(app);
    if (!app.preview_active)
        return;
    app.preview_active = false;
    app.split_shown_href.clear();
    // The saved buffer may have been closed during the preview, so it is looked up before it is
    // put back.
    if (find_buf(app, app.preview_saved_buffer))
        set_pane_view(app, kSplitView, app.preview_saved_buffer, app.preview_saved_selection,
                      app.preview_saved_scroll);
    app.preview_saved_buffer = kNoBuffer;
    // This has to follow the change of buffer: while the split tile still shows the scratch
    // buffer, drop_scratch would spare it.
    drop_scratch(app);
}

namespace {

/// The previewed document becomes a page of its own, read from where the preview was scrolled to.
void adopt_scratch(App& app)
{
    DocBuffer& scratch = buf(app, app.preview_scratch);
    Document doc = std::move(scratch.doc);
    const std::string path = scratch.path;
    std::optional<std::string> source = std::move(scratch.raw_source);
    PageObservation observation = std::move(scratch.observation);
    Pane& right = app.panes[kSplitView];
    // Read before set_pane_view below, which sets the tile's selection and scroll position anew.
    const Selection selection = right.sel;
    const double scroll = right.scroll_y;
    // The tile returns to its earlier buffer first, so that show_doc_in_pane starts from there and
    // not from the scratch buffer, whose document has just been moved out.
    if (find_buf(app, app.preview_saved_buffer))
        set_pane_view(app, kSplitView, app.preview_saved_buffer, {}, 0);
    show_doc_in_pane(app, kSplitView, std::move(doc), path, std::move(source), {}, std::move(observation));
    restore_position(app, right, selection, scroll);
    // If the page ended up in the scratch buffer after all, only the id is dropped, so that the
    // next preview does not write over a page that was kept.
    if (right.buffer == app.preview_scratch)
        app.preview_scratch = kNoBuffer;
    else
        drop_scratch(app);
    push_nav_history(app, kSplitView, path);
}

}  // namespace

void commit_split_preview(App& app)
{
    if (!app.preview_active)
        return;
    app.preview_active = false;
    // An address that is already pending takes precedence over the one the preview was showing.
    if (app.split_pending_href.empty())
        app.split_pending_href = app.split_shown_href;
    const Pane& right = app.panes[kSplitView];
    // A scratch buffer has to become a page first. An open buffer is already one and only needs a
    // history entry, which is left out if it has no path or is the main tile's own buffer, as
    // after an anchor.
    if (right.buffer == app.preview_scratch && find_buf(app, app.preview_scratch)) {
        adopt_scratch(app);
    } else {
        const std::string& path = tile_path(app, kSplitView);
        if (!path.empty() && right.buffer != app.panes[kMainView].buffer)
            push_nav_history(app, kSplitView, path);
    }
    app.preview_saved_buffer = kNoBuffer;
}

void commit_preview_before_edit(App& app)
{
    // With the focus in the split tile the preview is made permanent, so a later pointer movement
    // does not take away the document being worked on.
    if (app.preview_active && app.focus == kSplitView)
        commit_split_preview(app);
}

namespace {

/// The width of the right tile's text, without the scrollbar beside it.
int preview_width(const Pane& pane)
{
    const int scrollbar = pane.paged_live || pane.scrollbar_left ? 0 : kSbW;
    // At least 1, so that a tile narrower than the scrollbar does not give a zero or negative
    // width.
    return std::max(1, pane.view_w - scrollbar);
}

}  // namespace

PreviewBadge preview_badge(const App& app)
{
    const int margin = scaled(8, app.ui_scale);
    const int pad = scaled(8, app.ui_scale);
    const Pane& pane = app.panes[kSplitView];
    const int width = preview_width(pane);
    int left = pane.view_x + margin;
    // Beside each other, the tiles' mode button reaches into the right tile at the same height.
    if (app.tile_axis == TileAxis::Columns)
        left = std::max(left, tile_mode_button_rect(app).right() + margin);

    const Font& font = app.ui_font;
    PreviewBadge badge;
    // What remains between the two margins less the padding on both sides: for a tile at 400 that
    // is 300 wide, with margins and padding of 8 and left at 408, this is 700 - 8 - 408 - 16 =
    // 268.
    badge.label =
        fit_text(font, "Preview · click the link to keep it", pane.view_x + width - margin - left - 2 * pad);
    const int box_h = font.height() + scaled(6, app.ui_scale);
    // The width comes from the fitted label, so a shortened label gets a smaller box; the bottom
    // edge stays one margin above the tile's.
    badge.box = {left, pane.view_y + pane.view_h - margin - box_h, font.measure(badge.label) + 2 * pad,
                 box_h};
    return badge;
}

void draw_preview_badge(App& app, int view)
{
    if (view != kSplitView || !app.preview_active)
        return;
    const Pane& pane = app.panes[kSplitView];
    const int width = preview_width(pane);
    SDL_Renderer* const renderer = app.sdl_renderer;
    // Lifts the clip of earlier drawing, which could cut off the frame or the badge.
    SDL_SetRenderClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_Rect area{pane.view_x, pane.view_y, width, pane.view_h};
    const theme::Rgb frame = kPalette.accent;
    SDL_SetRenderDrawColor(renderer, frame.r, frame.g, frame.b, 200);
    sdl::draw_rect(renderer, &area);
    // A second outline one pixel further in makes the frame two pixels thick.
    const SDL_Rect inner{area.x + 1, area.y + 1, area.w - 2, area.h - 2};
    sdl::draw_rect(renderer, &inner);

    const PreviewBadge badge = preview_badge(app);
    theme::fill(renderer, badge.box, kPalette.accent_light, 235);
    theme::outline(renderer, badge.box, kPalette.accent);
    // Must equal the padding in preview_badge, which counted it twice in the box's width;
    // otherwise the label sits off centre.
    const int pad = scaled(8, app.ui_scale);
    // The text's y is the top of the centred line plus the ascender: a box 22 high with a font
    // height of 16 and an ascender of 12 puts it at 3 + 12 = 15 below the top of the box.
    app.renderer.draw_text(
        app.ui_font, static_cast<float>(badge.box.x + pad),
        static_cast<float>(badge.box.y + (badge.box.h - app.ui_font.height()) / 2 + app.ui_font.ascender()),
        badge.label, kPalette.accent_dark);
}

}  // namespace quorvel::app

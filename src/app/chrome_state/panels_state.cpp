/*
 * Fills the state of the panels for styles, bookmarks, subscriptions, annotations, context and
 * replies. place_panel tells most of the other functions whether a window is open and where it
 * lies, and page annotations, layer history and context text are gathered only for an open one.
 * Layer history and the page's subscription source are kept in ChromeCaches between calls. Some
 * functions also bring the App up to date before they read it, as with the annotation marks and
 * the context panel.
 */
#include <algorithm>
#include <optional>
#include <span>

#include "app/chrome_state/address_icons.h"
#include "app/chrome_state/state_areas.h"
#include "app/discovery/page_info.h"
#include "app/fetch/subscriptions.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/view_address.h"
#include "app/identity/nostr_compose.h"
#include "app/library/bookmark_commands.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "foundation/text.h"
#include "services/remote_fetch_support.h"
#include "services/search/search_ref.h"
#include "services/search/user_engine_file.h"
#include "ui/core/chrome_metrics.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kListedLayerRevisions = 24;

bool is_marked(const Pane& pane, const AnnotationLayer& layer, const Annotation& annotation)
{
    // Stale marks are not searched at all, so until they are renewed an annotation counts as not
    // anchored. A mark has to match both the layer and the annotation.
    return annotation_marks_fresh(pane) &&
           std::ranges::any_of(pane.annotation_marks.marks, [&](const AnnotationMark& mark) {
               return mark.layer == layer.id && mark.annotation == annotation.id;
           });
}

void list_page_annotations(App& app, const AnnotationLayer& layer, UiAnnotationsState& state)
{
    const Pane& pane = focused_pane(app);
    const DocBuffer& buffer = buf(app, pane.buffer);
    // The page goes by its document key if it has one, else by its path, else by the link base.
    // With none of them there is nothing to match a target against, so no annotation is listed.
    const std::string_view page = first_nonempty({buffer.doc_key, buffer.path, app.link_base});
    if (page.empty() || shows_source_view(pane))
        return;
    for (const Annotation& annotation : layer.annotations) {
        // An annotation with several targets on this page is still listed once; one without a
        // target here is skipped.
        if (std::ranges::count(annotation.targets, page, &AnnotationTarget::source) == 0)
            continue;
        state.annotations.push_back({.id = annotation.id,
                                     .layer = layer.id,
                                     .source = layer.scope,
                                     .kind = annotation.motivation,
                                     .note = annotation.body,
                                     .anchored = is_marked(pane, layer, annotation),
                                     .selected = annotation.id == app.selected_annotation});
    }
}

const std::vector<AnnotationLayerRevision>& layer_history(ChromeCaches& caches, const AnnotationLayer& layer)
{
    // A new revision of the same layer also counts as a change, so an edit is seen at the next
    // call. The returned reference is to the cache's single entry, which is overwritten when
    // another layer or revision is asked for.
    if (caches.history_layer != layer.id || caches.history_revision != layer.revision) {
        caches.history_layer = layer.id;
        caches.history_revision = layer.revision;
        caches.layer_history = annotation_layer_history(layer, kListedLayerRevisions);
    }
    return caches.layer_history;
}

/// A search is judged by the engines in their file, as it is now.
std::optional<FileStamp> engines_file_judging(const std::string& source)
{
    // A source that is no search gives no stamp, so for it the comparison in page_subscription is
    // between two empty optionals and holds.
    return is_search_ref(source) ? user_engines_stamp() : std::nullopt;
}

/// Found again only when the page's address changes, or the engines' file that judges a search.
const PageSubscription& page_subscription(ChromeCaches& caches, const std::string& address)
{
    PageSubscription& kept = caches.page_subscription;
    // An empty address is worked out anew each time, since it could not be told from an entry
    // whose made_for was not filled yet.
    if (kept.made_for == address && !kept.made_for.empty() &&
        kept.engines_file == engines_file_judging(kept.source))
        return kept;
    kept.made_for = address;
    kept.source = subscription_source_address(address);
    // The stamp is taken before the file is read, so that a change made in between is seen next frame.
    kept.engines_file = engines_file_judging(kept.source);
    kept.subscribable = subscribable_source(kept.source) && remote_fetch_supported(kept.source);
    return kept;
}

/// Unlike the other panels, the reply editor keeps its right margin at the window's edge.
Rect reply_editor_rect(const FloatWindow& window)
{
    constexpr int kInset = 5;
    const int top = (window.dock == Dock::Floating ? help_title_h : dock_title_h) + kInset;
    const Rect& frame = window.geom;
    // The pad shifts the left side and is taken off the width again, so the right side ends kInset
    // inside the frame. With x 100 and w 400 that is 495, whatever help_pad is. In the same way
    // the bottom ends help_grip_h plus 1 above the frame's bottom, whatever the title's height.
    return {frame.x + help_pad, frame.y + top, frame.w - help_pad - kInset, frame.h - top - help_grip_h - 1};
}

}  // namespace

// Returns whether the window is open. A closed window leaves the rectangle untouched, so callers
// must go by the result and not by the rectangle.
bool place_panel(App& app, WindowKind kind, Rect& rect)
{
    const FloatWindow& window = app.tool(kind);
    if (window.open)
        rect = imgui_panel_rect(app, window);
    return window.open;
}

void fill_style_state(App& app, UiStylesState& state)
{
    state.styles = app.styles;
    state.applied_style = app.style.name;
    state.colours_style = app.style.colors_sheet;
    state.fonts_style = app.style.fonts_sheet;
    state.default_style = app.view_settings.style;
    state.style_pins = app.style_pins;
    state.style_pin_keys = style_pin_keys(path_of(app, focused_pane(app)));
    state.style_save_count = app.style_generation;
    state.show_styles_panel = place_panel(app, WindowKind::Styles, state.styles_panel_rect);
    state.show_style_manager = place_panel(app, WindowKind::StyleManager, state.style_manager_rect);
}

// The address state passed as page must already hold its site icon, because the icon lookup below
// takes it from there.
void fill_bookmarks_state(App& app, const UiAddressState& page, UiBookmarksState& state)
{
    Pane& pane = focused_pane(app);
    state.show_bookmarks_panel = place_panel(app, WindowKind::Bookmarks, state.bookmarks_panel_rect);
    // The panel shows the whole list, never the part of it that the start has not read yet.
    if (state.show_bookmarks_panel)
        await_read_bookmarks(app);
    state.bookmark_folders = app.bookmark_folders;
    state.bookmark_generation = app.bookmark_generation;
    // With no bookmarks, the page flags and the icon lookup keep the values they came with.
    if (app.bookmarks.empty())
        return;

    state.bookmarks = app.bookmarks;
    // This runs later, when a row's icon is wanted. It holds the App by reference and must not
    // outlive it, while the page's icon and path are fixed at this moment. The index is checked
    // because the list may have become shorter since. A bookmark of the page on show gets the
    // page's own icon if there is one; any other goes through address_icon.
    state.bookmark_icon_at = [&app, page_icon = page.site_icon,
                              page_path = path_of(app, pane)](std::size_t index) -> SDL_Texture* {
        if (index >= app.bookmarks.size())
            return nullptr;
        const std::string& address = app.bookmarks[index].address;
        const bool of_page = page_icon && parse_locator(address).page == page_path;
        return of_page ? page_icon : address_icon(app, address);
    };
    // A bookmark may have been made under the pane's address or under the canonical one, and
    // either is enough.
    state.page_bookmarked =
        is_bookmarked(app, pane_address(app, pane)) || is_bookmarked(app, focused_canonical(app));
    state.page_bookmarked_here = state.page_bookmarked && pane.sel.empty();
    state.page_bookmark_count = bookmarks_in_page(app, pane);
}

void fill_subscriptions_state(App& app, UiSubscriptionsState& state)
{
    const PageSubscription& page = page_subscription(app.chrome_caches, pane_address(app, focused_pane(app)));
    state.page_address = page.source;
    state.page_subscribable = page.subscribable;
    // Subscriptions are matched by the source address found above, not by the pane's address,
    // since the two can differ.
    state.page_subscribed =
        std::ranges::count(app.subscriptions, state.page_address, &Subscription::address) > 0;
    state.show_subscriptions_panel =
        place_panel(app, WindowKind::Subscriptions, state.subscriptions_panel_rect);
    for (const Subscription& subscription : app.subscriptions) {
        state.subscriptions.push_back({.url = subscription.address,
                                       .title = subscription.title,
                                       .error = subscription.status,
                                       .interval_minutes = subscription.interval_minutes,
                                       .last_checked = subscription.last_checked,
                                       .new_count = subscription.unread,
                                       .checked = subscription.has_baseline,
                                       .checking = subscription.job != 0});
    }
}

void fill_annotations_state(App& app, UiAnnotationsState& state)
{
    state.note_attach_count = app.notes_generation;
    state.show_annotations_panel = place_panel(app, WindowKind::Annotations, state.annotations_panel_rect);
    // Has to come before the loop, because is_marked reads these marks to tell which annotations
    // are anchored.
    if (state.show_annotations_panel)
        update_annotation_marks(app, focused_pane(app));

    for (const AnnotationLayer& layer : app.annotation_layers) {
        const bool visible = !app.hidden_annotation_layers.contains(layer.id);
        const bool edit_target = layer.id == app.active_annotation_layer;
        state.annotation_layers.push_back({.id = layer.id,
                                           .name = layer.title,
                                           .source = layer.scope,
                                           .visible = visible,
                                           .edit_target = edit_target,
                                           .count = layer.annotations.size()});
        // Layers are listed whether or not the panel is open; what follows is for the open panel
        // only.
        if (!state.show_annotations_panel)
            continue;
        if (visible)
            list_page_annotations(app, layer, state);
        // History is given for the layer being edited, and only if its scope is local. Visibility
        // plays no part, so a hidden layer that is being edited keeps its history.
        if (edit_target && layer.scope == kLocalScope) {
            state.history_layer = layer.id;
            state.layer_revisions = layer_history(app.chrome_caches, layer);
        }
    }
}

void fill_context_panel_state(App& app, UiContextPanelState& state)
{
    state.show_context_panel = place_panel(app, WindowKind::Context, state.context_panel_rect);
    if (!state.show_context_panel)
        return;
    // Refreshed before anything is copied, so that the fields below describe the panel as it is
    // now and not as the last call left it.
    refresh_context_panel(app);
    const ContextPanel& panel = app.context;
    state.context_title = panel.title;
    state.context_subtitle = panel.subtitle;
    // The chrome shows the text only where the window shows no document, whose text may be a whole thread.
    if (!panel.has_doc)
        state.context_text = panel.text;
    state.context_footer = panel.note;
    state.context_can_jump = panel.quote_shown;
    state.context_page_preview = panel.has_doc;
}

void fill_reply_state(App& app, UiState& state)
{
    const FloatWindow& window = app.tool(WindowKind::Reply);
    state.show_reply_editor = window.open;
    state.reply_serial = app.reply_serial;
    if (window.open) {
        state.reply_editor_rect = reply_editor_rect(window);
        state.reply_draft = app.reply_text;
        state.reply_target_id = app.reply_label;
        state.reply_recipient = app.reply_src;
        state.reply_excerpt = app.reply_excerpt;
        state.reply_direct = !app.reply_private.empty();
    }
    // Runs for a closed editor too, and comes last, so whatever it writes to the state stands.
    reply_ui_state(app, state);
}

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "store/annotation_layers.h"
#include "store/bookmark_line.h"
#include "style/style_pins.h"
#include "style/user_styles.h"

// The panels about reading. A panel's rectangle, and what only the panel shows, are set while it is open.

struct SDL_Texture;

namespace quorvel {

struct UiStylesState {
    std::vector<StyleEntry> styles;
    std::string applied_style;
    std::string colours_style;  ///< Empty for the applied sheet's own colours.
    std::string fonts_style;    ///< Likewise for fonts.
    std::string default_style;
    StylePins style_pins;
    std::vector<std::string> style_pin_keys;  ///< Of the focused page, the most specific first.
    std::uint64_t style_save_count = 0;

    bool show_styles_panel = false;
    Rect styles_panel_rect;
    bool show_style_manager = false;
    Rect style_manager_rect;
};

struct UiBookmarksState {
    bool show_bookmarks_panel = false;
    Rect bookmarks_panel_rect;
    /// The program's own lists, valid while the frame lasts: a copy would cost every frame their size.
    std::span<const Bookmark> bookmarks;
    /// The icon of the bookmark at an index, null for none. Asked only for the bookmarks that are shown,
    /// since finding one takes reading its address.
    std::function<SDL_Texture*(std::size_t index)> bookmark_icon_at;
    std::span<const std::string> bookmark_folders;
    std::uint64_t bookmark_generation = 0;  ///< Rises whenever the lists change.

    bool page_bookmarked = false;
    bool page_bookmarked_here = false;  ///< And nothing is selected, so there is nothing new to bookmark.
    int page_bookmark_count = 0;
};

struct SubscriptionItem {
    std::string url{};
    std::string title{};
    std::string error{};  ///< Of the last check.
    int interval_minutes = 0;
    std::int64_t last_checked = 0;  ///< Seconds since 1970.
    std::size_t new_count = 0;
    bool checked = false;  ///< Some check has succeeded.
    bool checking = false;
};

struct UiSubscriptionsState {
    bool show_subscriptions_panel = false;
    Rect subscriptions_panel_rect;
    std::vector<SubscriptionItem> subscriptions;

    std::string page_address;  ///< The focused page, as a source to subscribe to.
    bool page_subscribable = false;
    bool page_subscribed = false;
};

struct AnnotationLayerItem {
    std::string id{};
    std::string name{};
    std::string source{};  ///< "local" for the user's own.
    bool visible = false;
    bool edit_target = false;  ///< New annotations go here.
    std::size_t count = 0;
};

struct AnnotationItem {
    std::string id{};
    std::string layer{};
    std::string source{};  ///< Of its layer.
    std::string kind{};    ///< "note", or a kind of highlight.
    std::string note{};
    bool anchored = false;  ///< Its passage was found in the page.
    bool selected = false;
};

struct UiAnnotationsState {
    bool show_annotations_panel = false;
    Rect annotations_panel_rect;
    std::vector<AnnotationLayerItem> annotation_layers;
    std::vector<AnnotationItem> annotations;
    std::uint64_t note_attach_count = 0;

    std::string history_layer;  ///< The layer whose revisions are listed, newest first.
    std::vector<AnnotationLayerRevision> layer_revisions;
};

struct UiContextPanelState {
    bool show_context_panel = false;
    Rect context_panel_rect;
    std::string context_title;
    std::string context_subtitle;
    std::string context_text;
    std::string context_footer;
    bool context_can_jump = false;
    bool context_page_preview = false;  ///< The application draws a page there, and the chrome nothing.
};

struct RelatedRow {
    std::string host{};
    std::string name{};
    std::string title{};
    std::string description{};
    std::string source{};
    float score = 0;  ///< From 0 to 1.
};

struct UiRelatedSitesState {
    bool show_related_panel = false;
    Rect related_panel_rect;
    std::string related_site;  ///< Empty when the page is not on the web.
    std::string related_site_label;
    std::vector<RelatedRow> related_rows;
    std::vector<std::string> related_notes;
    bool related_busy = false;
    bool related_follow = false;
    bool related_held = false;  ///< The list stays with a site other than the focused page's.
    bool related_second_source = false;
};

}  // namespace quorvel

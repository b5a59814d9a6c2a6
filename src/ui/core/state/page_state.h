#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "layout/collection_view.h"

// What the chrome is told about the page in the focused view.

struct SDL_Texture;

namespace quorvel {

enum class UiSourceMode : std::uint8_t { Rendered, Raw, Xml };
enum class ListFoldState : std::uint8_t { None, NotFoldable, Unfolded, Folded };
enum class StretchFoldState : std::uint8_t { None, FullText, Summary };

/// What the focused document is, and how it is being shown.
struct UiDocumentState {
    bool has_path = false;
    bool modified = false;
    bool loading = false;
    bool browsing = true;   ///< The page takes no edits now, perhaps only because it is locked.
    bool editable = false;  ///< The page is not read-only.
    bool can_edit_local_copy = false;
    bool stored_document = false;
    bool revision_view = false;  ///< The page is one revision of a stored document.
    bool has_origin = false;     ///< The stored document knows the address it was made from.
    bool has_revisions = false;

    bool has_selection = false;
    bool in_list_item = false;
    bool in_stretch = false;
    bool has_stretchtext = false;  ///< Somewhere in the document, with a body to fold.
    ListFoldState list_fold_state = ListFoldState::None;
    StretchFoldState stretch_fold_state = StretchFoldState::None;

    bool has_collection = false;
    CollectionMode collection_layout = CollectionMode::Grid;
    CollectionSort collection_sort = CollectionSort::Document;
    float collection_card_size = kMediumTile;

    UiSourceMode source_mode = UiSourceMode::Rendered;
    bool gallery = false;
    bool focus_section = false;
    bool reader_available = false;
    bool reader_mode = false;
    bool paged = false;
    int zoom_percent = 100;
    std::string zoom_site;  ///< What to call the pages that share this one's zoom.

    bool can_save_pdf = false;
    bool page_has_headings = false;
    bool page_has_navigation = false;
    bool site_map_available = false;
};

struct HistoryMenuItem {
    std::string label{};
    int steps = 0;  ///< The argument of `UiCommand::HistoryGoTo`.
};

enum class SuggestionKind : std::uint8_t { Tab, Bookmark, History };

struct UrlBarSuggestion {
    std::string url{};
    std::string label{};
    SuggestionKind kind = SuggestionKind::History;
    int tab = -1;  ///< The index of the open tab.
};

/// What the address bar may suggest, asked for only when it ranks them: with many bookmarks, a copy on
/// every frame would cost more than the rest of the chrome.
using UrlCandidates = std::function<std::vector<UrlBarSuggestion>()>;

/// A feed or a search engine that a page offers.
struct PageOffer {
    std::string url{};
    std::string title{};
};

struct UiPageLanguage {
    std::string url{};
    std::string native_name{};
    std::string name{};  ///< In English.
    bool current = false;
};

/// A row of the Services menu.
struct UiService {
    std::string label{};
    std::string icon{};
    std::string address{};
    bool example = false;  ///< `address` names one of the program's example documents.
    bool enabled = true;
    std::string tooltip{};
    std::string heading{};  ///< Of the group that begins with this row.
};

/// Where the page is, and where one can go from it. An address that does not apply is empty.
struct UiAddressState {
    std::string focused_address;
    SDL_Texture* site_icon = nullptr;
    std::string site_icon_name;  ///< One of the chrome's icons, for a page without its own.

    std::string alternate_view_address;  ///< The web address of a native page, and the other way round.
    bool native_view = false;
    std::string web_page_address;
    std::string browser_address;
    std::string archive_address;  ///< In the web archive; for an archived page, the live one.
    bool archived_view = false;
    std::string snapshot_address;
    std::string up_address;

    bool can_go_back = false;
    bool can_go_forward = false;
    std::vector<HistoryMenuItem> back_history;
    std::vector<HistoryMenuItem> forward_history;
    std::vector<std::string> recent_addresses;  ///< Newest first.
    UrlCandidates url_candidates;

    std::vector<PageOffer> page_feeds;
    std::vector<UiPageLanguage> page_languages;
    std::span<const UiService> services;  ///< Kept from frame to frame by whoever fills this.
};

struct UiSearchEngine {
    std::string id{};
    std::string name{};
    std::string keyword{};
    std::string badge{};      ///< The text on its tile.
    std::uint32_t color = 0;  ///< 0xRRGGBB; 0 when it has none of its own.
    bool enabled = false;     ///< Listed in the search menu.
    std::string note{};       ///< Why it starts switched off.
};

struct UiSearchState {
    bool search_bar_shown = false;
    std::span<const UiSearchEngine> search_engines;  ///< Kept from frame to frame by whoever fills this.
    std::string search_engine_id;                    ///< The chosen engine.
    std::string page_search_engine;                  ///< The engine whose results the page shows.
    std::string site_search_engine;                  ///< The engine that searches the page's site.
    std::vector<PageOffer> offered_search_engines;
    bool engine_add_running = false;
};

}  // namespace quorvel

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "layout/sheet_model.h"
#include "services/common/service_bar.h"

// The tab strip, and the bars that the chrome draws over the views.

struct SDL_Texture;

namespace quorvel {

struct UiTab {
    std::uint32_t id = 0;    ///< Of its buffer.
    std::uint32_t root = 0;  ///< Shared by the tabs that were opened from one another.
    std::string label{};
    SDL_Texture* icon = nullptr;
    bool editable = false;
    bool fresh = false;               ///< Opened in the background and not shown since.
    std::uint32_t service_color = 0;  ///< 0xRRGGBB; 0 for none.
};

struct UiTabsState {
    bool show_tab_bar = true;
    bool vertical_tabs = false;
    std::vector<UiTab> tabs;
    int active_tab = 0;
    std::function<std::string(std::uint32_t id)> tab_tooltip;
};

/// The place of a bar above a view's document.
struct UiViewBar {
    int view = 0;
    Rect rect{};
    bool in_window = false;   ///< The view is a document window's.
    bool focus_mark = false;  ///< The bar shows that its view, among several, has the focus.
};

struct UiEditBar : UiViewBar {
    bool focused = false;
    bool locked = false;
    bool stored_document = false;
    bool dirty = false;

    // Known only for the focused view.
    bool has_selection = false;
    bool in_list_item = false;
    bool in_stretch = false;
};

struct UiServiceBar : UiViewBar, ServiceBar {
    SDL_Texture* icon = nullptr;
    std::string search_engine{};  ///< The id of the engine that searches the service.
    std::string search_engine_name{};
};

struct UiSheetBar : UiViewBar {
    int page = 0;  ///< From 1; 0 when there is no current page.
    int page_count = 0;
    std::string page_label{};  ///< Empty when it is just the page's number.
    SheetMode mode = SheetMode::Scroll;
    SheetFit fit = SheetFit::Width;
    int zoom_percent = 100;
    bool cover = true;
    bool rtl = false;
    bool comic = false;
};

struct UiViewBarsState {
    std::vector<UiEditBar> edit_bars;
    std::vector<UiServiceBar> service_bars;
    std::vector<UiSheetBar> sheet_bars;
};

struct UiFindState {
    bool find_bar_shown = false;
    Rect find_bar_rect;
    bool find_replace_mode = false;
    bool find_can_replace = false;
    std::string find_text;
    std::string replace_text;
    std::uint64_t find_focus_serial = 0;  ///< Rises each time the bar is asked for.
    bool find_select_all = false;         ///< The text is the last search's, and typing replaces it.
    std::size_t find_match_count = 0;
    bool find_count_capped = false;    ///< There are more matches than were counted.
    std::size_t find_match_index = 0;  ///< Of the selected match, from 1; 0 for none.
    bool find_searching = false;       ///< The search has not yet counted, and the bar shows no count.
};

}  // namespace quorvel

#pragma once

#include <string>

#include "app/shell/app.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {

// The areas of the chrome's state, in the order in which `build_ui_state` fills them.

void fill_window_state(App& app, UiWindowState& state);
void fill_settings_state(const ViewSettings& settings, UiSettingsState& state);
void fill_document_state(App& app, UiDocumentState& state);
void fill_address_state(App& app, UiAddressState& state);
void build_history_menu(App& app, UiAddressState& state);
void fill_services_menu(UiAddressState& state);
void fill_search_state(App& app, UiSearchState& state);
void fill_tabs_state(App& app, UiTabsState& state);
void fill_view_bars(App& app, const UiDocumentState& document, UiViewBarsState& state);
void fill_find_state(App& app, UiFindState& state);
void fill_page_menu(App& app, UiPageMenuState& state);
void fill_row_menus(App& app, UiRowMenuState& state);
void fill_playback_state(const App& app, UiPlaybackState& state);
void fill_media_menu(const App& app, UiMediaMenuState& state);
void fill_style_state(App& app, UiStylesState& state);
void fill_bookmarks_state(App& app, const UiAddressState& page, UiBookmarksState& state);
void fill_subscriptions_state(App& app, UiSubscriptionsState& state);
void fill_annotations_state(App& app, UiAnnotationsState& state);
void fill_context_panel_state(App& app, UiContextPanelState& state);
void fill_explorers_state(App& app, UiState& state);
void fill_reply_state(App& app, UiState& state);
void fill_pointer_state(App& app, UiPointerState& state);

/// Whether a tool window is open. If it is, `rect` becomes the place of the chrome's panel inside it.
bool place_panel(App& app, WindowKind kind, Rect& rect);

/// The estimate of a buffer's memory that its tab shows; empty for a buffer that is gone.
std::string tab_memory_tooltip(const App& app, BufferId id);

}  // namespace quorvel::app

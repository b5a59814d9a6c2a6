/*
 * Builds the state for one frame by letting each area of the chrome write its own part into one
 * shared `UiState`. The areas read the `App` directly, and some of them append to lists, so the
 * state must arrive fresh.
 */
#include "app/chrome_state/build_ui_state.h"

#include "app/chrome_state/state_areas.h"
#include "app/discovery/related_sites_panel.h"
#include "app/identity/certificates_panel.h"
#include "app/identity/identities_panel.h"
#include "app/views/view_style.h"

namespace quorvel::app {

void build_ui_state(App& app, UiState& state)
{
    // Runs before any area is filled, so that all of them see the same pinned style.
    sync_pinned_style(app);

    fill_window_state(app, state);
    fill_settings_state(app.view_settings, state);
    fill_document_state(app, state);
    fill_address_state(app, state);
    build_history_menu(app, state);
    fill_services_menu(state);
    fill_search_state(app, state);

    fill_tabs_state(app, state);
    fill_view_bars(app, state, state);
    fill_find_state(app, state);

    fill_page_menu(app, state);
    fill_row_menus(app, state);
    fill_playback_state(app, state);
    fill_media_menu(app, state);

    fill_style_state(app, state);
    fill_bookmarks_state(app, state, state);
    fill_subscriptions_state(app, state);
    fill_annotations_state(app, state);
    fill_context_panel_state(app, state);
    fill_explorers_state(app, state);
    fill_reply_state(app, state);
    cert_ui_state(app, state);
    identity_ui_state(app, state);
    related_ui_state(app, state);

    fill_pointer_state(app, state);
}

}  // namespace quorvel::app

/*
 * Fills the chrome's state for the Nostr, Lemmy and Matrix explorers from the App. Whether Lemmy
 * and Matrix are supported, and whether each explorer is open, is set on every call; the filters,
 * modes and lists of an explorer are copied only while its window is open. The Matrix sign-in
 * state goes through a timed cache in ChromeCaches, so a closed Matrix explorer causes no
 * credential checks here.
 */
#include <algorithm>

#include "app/chrome_state/state_areas.h"
#include "app/shell/status_message.h"
#include "services/remote_fetch_support.h"
#include "services/search/catalog_credentials.h"

namespace quorvel::app {
namespace {

constexpr Ticks kCredentialCheckInterval = 1000;

/// The credentials are in a file, which is not read in every frame.
bool matrix_signed_in(ChromeCaches& caches)
{
    const Ticks now = now_ticks();
    // Zero stands for never checked, so a check made at tick 0 is stored as 1. After a check at
    // tick 5000 the answer is kept through tick 6000 and read again from 6001 on.
    if (caches.matrix_checked == 0 || now - caches.matrix_checked > kCredentialCheckInterval) {
        caches.matrix_checked = std::max<Ticks>(now, 1);
        // A token without a homeserver, or the reverse, counts as signed out.
        caches.matrix_signed_in = !effective_catalog_credential(CatalogKey::MatrixAccessToken).empty() &&
                                  !effective_catalog_credential(CatalogKey::MatrixHomeserver).empty();
    }
    return caches.matrix_signed_in;
}

void fill_nostr(const ExplorersState& explorers, UiNostrExplorerState& state)
{
    state.nostr_mode = explorers.nostr_kind;
    state.nostr_filter = explorers.nostr_query;
    state.nostr_page = explorers.nostr_page;
    state.nostr_more = explorers.nostr_more;
    state.nostr_stats = explorers.nostr_stats;
    state.nostr_people = explorers.nostr_people;
    state.nostr_events = explorers.nostr_events;
    state.nostr_groups = explorers.nostr_groups;
}

void fill_lemmy(const ExplorersState& explorers, UiLemmyExplorerState& state)
{
    state.lemmy_mode = explorers.lemmy_tab;
    state.lemmy_filter = explorers.lemmy_filter;
    state.lemmy_instance = explorers.lemmy_instance;
    state.lemmy_sort = explorers.lemmy_sort;
    state.lemmy_this_server = explorers.lemmy_this_server;
    state.lemmy_directory = lemmy_directory_list();
}

void fill_matrix(App& app, UiMatrixExplorerState& state)
{
    state.matrix_has_token = matrix_signed_in(app.chrome_caches);
    state.matrix_mode = app.matrix_tab;
    state.matrix_filter = app.matrix_filter;
    state.matrix_server = app.matrix_server;
    state.matrix_directory = matrix_directory_list();
}

}  // namespace

void fill_explorers_state(App& app, UiState& state)
{
    // The menu reads these to offer the explorers, so they are known while the explorers are closed too.
    static const bool lemmy_supported = remote_fetch_supported("lemmy:lemmy.world/c/technology");
    // Being static, both answers are found at the first call and kept until the program ends.
    static const bool matrix_supported = remote_fetch_supported("matrix:directory/matrix.org");
    state.lemmy_supported = lemmy_supported;
    state.matrix_supported = matrix_supported;
    state.show_nostr_explorer = place_panel(app, WindowKind::NostrExplorer, state.nostr_explorer_rect);
    state.show_lemmy_explorer = place_panel(app, WindowKind::LemmyExplorer, state.lemmy_explorer_rect);
    state.show_matrix_explorer = place_panel(app, WindowKind::MatrixExplorer, state.matrix_explorer_rect);
    if (state.show_nostr_explorer)
        fill_nostr(app, state);
    if (state.show_lemmy_explorer)
        fill_lemmy(app, state);
    if (state.show_matrix_explorer)
        fill_matrix(app, state);
}

}  // namespace quorvel::app

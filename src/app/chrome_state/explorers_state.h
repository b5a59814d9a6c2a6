#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/core/state/explorers_state.h"

namespace quorvel::app {

/// What the Lemmy, Matrix and Nostr explorers list.
struct ExplorersState {
    LemmyEntryKind lemmy_tab = LemmyEntryKind::Instance;
    std::string lemmy_filter;
    std::string lemmy_instance;
    std::string lemmy_sort = "Hot";
    bool lemmy_this_server = false;

    MatrixEntryKind matrix_tab = MatrixEntryKind::Room;
    std::string matrix_filter;
    std::string matrix_server;

    NostrExplorerMode nostr_kind = NostrExplorerMode::People;
    std::string nostr_query;
    int nostr_page = 0;
    std::array<bool, 3> nostr_more{};  ///< By kind: there is a further page.
    NostrCacheStats nostr_stats;
    std::vector<NostrCachedPerson> nostr_people;
    std::vector<NostrCachedEvent> nostr_events;
    std::vector<NostrCachedGroup> nostr_groups;
};

}  // namespace quorvel::app

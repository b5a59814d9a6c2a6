/*
 * Plain data for three explorer panels, one struct for each: whether and where it is shown, the
 * chosen mode, the filter and the rows to list. Nothing here ties the members together, so whoever
 * changes a mode or filter must see to the rows as well.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "services/fediverse/lemmy_directory.h"
#include "services/fediverse/matrix_directory.h"
#include "services/nostr/cache_records.h"

// The panels that list what has been seen of Nostr, Lemmy and Matrix.

namespace quorvel {

// The values serve as indices into `nostr_more`, People being 0 and Groups 2, so a further mode
// needs a longer array.
enum class NostrExplorerMode : std::uint8_t { People, Events, Groups };

struct UiNostrExplorerState {
    bool show_nostr_explorer = false;
    Rect nostr_explorer_rect;
    NostrExplorerMode nostr_mode = NostrExplorerMode::People;
    std::string nostr_filter;
    // One number shared by all modes, unlike `nostr_more`.
    int nostr_page = 0;
    std::array<bool, 3> nostr_more{};  ///< By mode: there is a further page.
    NostrCacheStats nostr_stats;
    // Each mode has a list of its own record type, whereas the other two panels have a single
    // list.
    std::vector<NostrCachedPerson> nostr_people;
    std::vector<NostrCachedEvent> nostr_events;
    std::vector<NostrCachedGroup> nostr_groups;
};

struct UiLemmyExplorerState {
    bool show_lemmy_explorer = false;
    Rect lemmy_explorer_rect;
    bool lemmy_supported = false;
    LemmyEntryKind lemmy_mode = LemmyEntryKind::Instance;
    std::string lemmy_filter;
    std::string lemmy_instance;
    std::string lemmy_sort;
    bool lemmy_this_server = false;  ///< List only what was seen on `lemmy_instance`.
    std::vector<LemmyDirectoryEntry> lemmy_directory;
};

struct UiMatrixExplorerState {
    bool show_matrix_explorer = false;
    Rect matrix_explorer_rect;
    bool matrix_supported = false;
    bool matrix_has_token = false;
    MatrixEntryKind matrix_mode = MatrixEntryKind::Room;
    std::string matrix_filter;
    std::string matrix_server;
    std::vector<MatrixDirectoryEntry> matrix_directory;
};

}  // namespace quorvel

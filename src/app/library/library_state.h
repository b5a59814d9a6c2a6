#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shell/ids.h"
#include "foundation/string_map.h"
#include "store/revision_change_kind.h"
#include "store/revision_graph.h"

namespace quorvel::app {

/// What the revision panel lists.
struct RevisionPanel {
    std::string doc_key;  ///< Empty when the focused buffer belongs to no stored document.
    RevisionGraph graph;
    std::string compare_base;           ///< The revision chosen for a comparison.
    std::string menu_target;            ///< The revision that was right-clicked last.
    StringMap<RevisionChange> changes;  ///< By revision, of any document.
};

/// The actions that were refused because edits could not be kept. Repeating one of them goes ahead.
struct RefusedDiscards {
    std::vector<BufferId> buffers;
    bool all = false;  ///< Giving up every buffer, as quitting does.
};

/// The size of the text whose content id a buffer holds as saved, so that an autosave knows a text of
/// another size to differ without hashing it.
struct SavedSize {
    std::string content_id;
    std::size_t bytes = 0;
};

struct LibraryState {
    RevisionPanel revision_panel;
    RefusedDiscards refused_discards;
    std::unordered_map<BufferId, SavedSize> saved_sizes;
};

}  // namespace quorvel::app

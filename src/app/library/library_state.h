#pragma once

#include <string>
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

struct LibraryState {
    RevisionPanel revision_panel;
    RefusedDiscards refused_discards;
};

}  // namespace quorvel::app

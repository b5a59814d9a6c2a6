#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/shell/doc_buffer.h"

namespace quorvel::app {

struct ClosedTab {
    BufferId id = kNoBuffer;
    std::size_t place = 0;              ///< In the tab strip.
    std::optional<DocBuffer> buffer{};  ///< Unset while the buffer lives on in a document window.
};

/// The open documents and their tabs.
struct BuffersState {
    /// A list, so that a reference to a buffer outlives the adding and removing of others.
    std::list<DocBuffer> buffers;
    BufferId next_buffer_id = 1;
    std::vector<BufferId> tabs;
    std::vector<ClosedTab> closed_tabs;  ///< Oldest first.
    bool tab_bar_visible = true;

    /// Paths that open read-only because of what their reader found.
    std::unordered_set<std::string> xml_failed_paths;
    std::unordered_set<std::string> binary_paths;
    std::unordered_set<std::string> jats_paths;
    std::unordered_set<std::string> unreadable_paths;
};

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/document.h"
#include "hypertext/agents.h"

// What the page's context menu offers for the passage that it was opened on.

namespace quorvel::app {

struct QuoteMenuItem {
    std::string label{};
    int link = -1;
    bool to_source = false;
};

struct AuthorMenu {
    std::vector<Agent> agents;
    std::vector<std::size_t> passage_counts;  ///< In the whole page, for each agent.
    BufferId buffer = kNoBuffer;
    NodeId node = kNoNode;
};

struct PassageMenusState {
    std::vector<QuoteMenuItem> quote_menu;
    BufferId quote_menu_buf = kNoBuffer;
    /// The quote link of the last jump, whose two ends stay marked while the jump's target is.
    BufferId jumped_quote_buf = kNoBuffer;
    int jumped_quote_link = -1;
    AuthorMenu author_menu;
};

}  // namespace quorvel::app

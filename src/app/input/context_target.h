#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

/// What the page's context menu acts on. What was not under the press is empty.
struct ContextTarget {
    std::string href;         ///< Of a link, as it is written.
    std::string link_target;  ///< The address that it opens.
    bool link_is_web = false;
    std::string rel_word;  ///< "mention" or "tag", for such a link.
    std::string rel_text;

    std::string image_path;
    std::string pdf_path;
    std::string pdf_title;

    BufferId message_buffer = kNoBuffer;
    NodeId message_node = kNoNode;
    double message_y = -1;
    std::string message_link;
    std::string message_web;

    std::vector<NodeId> cut_blocks;  ///< The blocks around the press that the view can be cut to.
    BufferId cut_buffer = kNoBuffer;
    int cut_view = kNoView;
    NodeId cut_choice = kNoNode;  ///< The one that the open menu points at.
};

/// What the last right press was on.
struct ContextClickState {
    ContextTarget context_target;
    std::optional<Caret> context_caret;
    NodeId context_node = kNoNode;
    std::string bookmark_menu_key;
};

}  // namespace quorvel::app

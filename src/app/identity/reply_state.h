#pragma once

#include <cstdint>
#include <string>

#include "app/shell/ids.h"
#include "document/node.h"

namespace quorvel::app {

/// The message that the reply box answers, and the answer so far.
struct ReplyState {
    BufferId reply_buffer = kNoBuffer;
    NodeId reply_node = kNoNode;
    std::string reply_page;
    std::string reply_label;  ///< The message's id.
    std::string reply_src;    ///< Its author.
    std::string reply_excerpt;
    double reply_anchor_y = -1;  ///< Of its box in the page.
    std::string reply_private;   ///< The recipient's key, when the answer is a private message.

    std::string reply_text;
    std::uint64_t reply_serial = 0;  ///< Rises each time the box opens.
};

}  // namespace quorvel::app

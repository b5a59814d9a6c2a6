#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/drawing/text_tally.h"
#include "document/document.h"

namespace quorvel::app {

/// A first count of a long document's text, made on a thread of its own from a copy of the document, so
/// that the frame that first shows the document does not wait for it. The thread owns nothing else.
struct TextCountJob {
    std::uint32_t buffer = 0;  ///< Whose document is counted.
    Document doc;              ///< The thread's own copy, which shares the nodes that neither side changes.
    TextTally tally;           ///< The thread's until `done`; then the frame's.
    std::atomic<bool> done = false;
};

/// Whether a first count of this document is long enough to be made apart.
bool counts_apart(const Document& doc);

/// Starts counting a copy of `doc` on a thread of its own.
std::shared_ptr<TextCountJob> start_text_count(std::uint32_t buffer, const Document& doc);

}  // namespace quorvel::app

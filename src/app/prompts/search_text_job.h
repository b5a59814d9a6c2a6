#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/ids.h"
#include "document/document.h"
#include "document/folds.h"
#include "editing/search_text.h"

namespace quorvel::app {

/// The text that the find bar searches in a view, read on a thread of its own from a copy of the document
/// when the bar opens, so that the first key typed into it finds the text read. The thread owns nothing
/// else.
struct SearchTextJob {
    BufferId buffer = kNoBuffer;  ///< Whose document is read.
    Document doc;              ///< The thread's own copy, which shares the nodes that neither side changes.
    FoldMap folds;             ///< What was folded in it.
    std::vector<NodeId> skip;  ///< The thread's until `done`; then the frame's.
    std::optional<SearchText> text;  ///< Likewise.
    std::atomic<bool> done = false;
};

/// Starts reading the blocks of `doc` that the find bar passes over, and the text of the others.
std::shared_ptr<SearchTextJob> start_reading_search_text(BufferId buffer, const Document& doc,
                                                         const FoldMap& folds);

/// Whether the job reads this document as it stands, with these folds.
bool reads(const SearchTextJob& job, BufferId buffer, const Document& doc, const FoldMap& folds);

/// Waits for the thread, which a key typed at once after the bar opens may still find at work.
void wait_for(SearchTextJob& job);

}  // namespace quorvel::app

#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/shell/ids.h"
#include "document/document.h"
#include "document/folds.h"
#include "editing/search_text.h"

namespace quorvel::app {

/// Whether the view shows the page chrome, or hides it in reader mode.
enum class ChromeShown : bool { Shown, Hidden };

/// What the find bar passes over in a view, the blocks hidden from it first.
struct BarSkips {
    /// The blocks hidden in folded stretches, then the chrome that reader mode hides.
    std::vector<NodeId> hidden;
    std::size_t folded = 0;  ///< How many of `hidden` are the folded blocks.

    /// What lies hidden only in folds: where a match is looked for once what is shown holds none.
    std::span<const NodeId> folded_only() const { return std::span(hidden).first(folded); }
};

/// The text that the find bar searches in a view, read from a copy of the document when the bar opens, and
/// again when the document changes more than its blocks' text: on a thread of its own for a long document,
/// which no frame waits for, and at once for a short one. The thread owns nothing else.
struct SearchTextJob {
    BufferId buffer = kNoBuffer;  ///< Whose document is read.
    Document doc;   ///< The thread's own copy, which shares the nodes that neither side changes.
    FoldMap folds;  ///< What was folded in it.
    ChromeShown chrome = ChromeShown::Shown;
    BarSkips skips;                  ///< The thread's until `done`; then the frame's.
    std::optional<SearchText> text;  ///< Likewise.
    bool apart = false;              ///< Read on a thread of its own.
    std::atomic<bool> done = false;

    bool finished() const { return done.load(std::memory_order_acquire); }
    void wait() const { done.wait(false, std::memory_order_acquire); }
};

/// The blocks that the bar passes over in `doc`: those hidden in folded stretches and, where reader mode
/// hides it, the page chrome.
BarSkips bar_skips(const Document& doc, const FoldMap& folds, ChromeShown chrome);

/// Whether reading the text of `doc` that the find bar searches takes longer than a frame may wait; found
/// from the first few blocks and runs alone.
bool reads_apart(const Document& doc);

/// Starts reading the blocks of `doc` that the find bar passes over, and the text of the others: on a thread
/// of its own where `reads_apart` holds, else here and now.
std::shared_ptr<SearchTextJob> start_reading_search_text(BufferId buffer, const Document& doc,
                                                         const FoldMap& folds, ChromeShown chrome);

/// While one lives, a reading apart waits before it reads, so that a test sees what the frames show
/// meanwhile; for ten seconds at most, so that a frame that waited for it would show as slow rather than
/// hang.
class SearchTextReadingHeld {
public:
    SearchTextReadingHeld();
    ~SearchTextReadingHeld();
    SearchTextReadingHeld(const SearchTextReadingHeld&) = delete;
    SearchTextReadingHeld& operator=(const SearchTextReadingHeld&) = delete;
};

/// Whether the job reads this document as it stands, with these folds and this chrome.
bool reads(const SearchTextJob& job, BufferId buffer, const Document& doc, const FoldMap& folds,
           ChromeShown chrome);

}  // namespace quorvel::app

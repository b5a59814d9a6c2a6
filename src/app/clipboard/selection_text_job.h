#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "document/caret.h"
#include "document/document.h"
#include "document/folds.h"

namespace quorvel::app {

/// Whether the text of this selection is long enough to be made apart: it spans blocks of a long document.
bool copied_apart(const Document& doc, const Selection& selection);

/// The text that a copy of a selection gives, made on a thread of its own from copies of the document and
/// the view's folds, so that the frame in which a long selection changes does not wait for it. The thread
/// owns nothing else.
class SelectionTextJob {
public:
    /// What the thread makes of the text before the frame takes it, such as its counts; it must share
    /// nothing with the frame.
    using Digest = std::function<std::string(std::string)>;

    /// Starts making the text, or makes it here and now where no thread can start.
    static std::shared_ptr<SelectionTextJob> start(const Document& doc, const Selection& selection,
                                                   ViewFolds folds, Digest digest = {});

    /// The selection whose text this makes.
    const Selection& selection() const { return selection_; }

    /// Waits at most `patience` for the text; true once it is made.
    bool wait_for(std::chrono::microseconds patience);

    /// Whether the text was made within `patience` of the start: false while it is being made. A frame
    /// waits for the text of the next selection from the same place only where this held, as a long
    /// selection narrowed or widened a line at a time takes about as long each time.
    bool made_within(std::chrono::microseconds patience);

    /// The text, once made: the frame's to take.
    std::string take_text();

private:
    void run();

    Document doc_;
    Selection selection_;
    FoldMap folds_;
    std::optional<std::unordered_set<NodeId>> sections_;
    Digest digest_;
    std::mutex mutex_;
    std::condition_variable made_;
    std::chrono::steady_clock::time_point started_;
    bool done_ = false;
    std::chrono::steady_clock::duration took_{};
    std::string text_;
};

}  // namespace quorvel::app

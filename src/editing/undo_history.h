#pragma once

#include <cstddef>
#include <deque>

#include "document/caret.h"
#include "document/document.h"

namespace quorvel {

/// One recorded state. It shares with its neighbours every node that did not change between them.
struct EditorSnapshot {
    Document document;
    Selection selection;
    /// The bytes that it keeps and the state after it does not, as `bytes_held_apart` counts them, once that
    /// state is kept too: what forgetting it gives back.
    std::size_t held_apart = 0;
};

/// The undo history of one buffer. It keeps whole states, so no edit has to describe itself. A state costs
/// what the edit after it wrote, since it shares the rest with the state after it, and the states kept
/// beside the document hold at most `kKeptBytes` of their own, as few states of a document whose edits each
/// rewrite much of it.
class History {
public:
    static constexpr std::size_t kDefaultCapacity = 128;
    /// What the states kept for undo may hold that the states after them do not, beyond the fewest kept.
    static constexpr std::size_t kKeptBytes = 32'000'000;
    /// Kept whatever they hold, as many as of the largest documents.
    static constexpr std::size_t kFewestStates = 4;

    History() = default;

    /// Keeps at most `capacity` states of an ordinary document; large ones have fixed, lower limits.
    explicit History(std::size_t capacity) : capacity_(capacity) {}

    /// Forgets everything, and records the state in which a document was received.
    void reset(const Document& doc, const Selection& selection);

    /// Records the state before a change, after which nothing can be redone.
    void push(Document doc, const Selection& selection);

    /// The oldest state kept is the base of the history, and is never taken off.
    bool can_undo() const { return undo_stack_.size() > 1; }
    bool can_redo() const { return !redo_stack_.empty(); }

    /// Exchange the given state for the one before or after it; false if there is none.
    bool undo(Document& doc, Selection& selection);
    bool redo(Document& doc, Selection& selection);

    /// The states that undo brings back, oldest first.
    const std::deque<EditorSnapshot>& undo_states() const { return undo_stack_; }
    /// What they hold that the states after them do not, the document among those: their `held_apart`.
    std::size_t kept_bytes() const { return kept_bytes_; }

private:
    /// Drops the oldest states while more are kept than `limit`, or more bytes than the bound allows.
    void trim(std::size_t limit);

    std::size_t capacity_ = kDefaultCapacity;
    std::deque<EditorSnapshot> undo_stack_;  ///< Newest at the back.
    std::deque<EditorSnapshot> redo_stack_;  ///< Likewise.
    std::size_t kept_bytes_ = 0;
};

}  // namespace quorvel

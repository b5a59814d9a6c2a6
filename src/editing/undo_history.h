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
};

/// The undo history of one buffer. It keeps whole states, so no edit has to describe itself.
class History {
public:
    static constexpr std::size_t kDefaultCapacity = 128;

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

private:
    std::size_t capacity_ = kDefaultCapacity;
    std::deque<EditorSnapshot> undo_stack_;  ///< Newest at the back.
    std::deque<EditorSnapshot> redo_stack_;  ///< Likewise.
};

}  // namespace quorvel

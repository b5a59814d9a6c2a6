#include "editing/undo_history.h"

#include <utility>

#include "document/held_apart.h"

namespace quorvel {
namespace {

struct DepthLimit {
    std::size_t above_nodes;
    std::size_t snapshots;
};

constexpr DepthLimit kLargeDocumentLimits[] = {{80'000, 4}, {20'000, 8}, {5'000, 16}};

std::size_t depth_limit(const Document& doc, std::size_t capacity)
{
    for (const auto [above_nodes, snapshots] : kLargeDocumentLimits)
        if (doc.nodes.size() > above_nodes)
            return snapshots;
    return capacity;
}

/// Makes the newest state of `from` the current one, which goes onto `onto`.
void step(std::deque<EditorSnapshot>& from, std::deque<EditorSnapshot>& onto, Document& doc,
          Selection& selection)
{
    std::swap(doc, from.back().document);
    // What the sweep of empty runs kept holds for any state of the document, so it stays with the one edited.
    std::swap(doc.swept_runs, from.back().document.swept_runs);
    std::swap(selection, from.back().selection);
    onto.push_back(std::move(from.back()));
    from.pop_back();
}

}  // namespace

void History::reset(const Document& doc, const Selection& selection)
{
    redo_stack_.clear();
    undo_stack_ = {{doc, selection}};
    undo_stack_.front().document.swept_runs = {};
    kept_bytes_ = 0;
}

void History::push(Document doc, const Selection& selection)
{
    redo_stack_.clear();
    const std::size_t limit = depth_limit(doc, capacity_);
    // The newest state kept costs what the edit since it wrote, which the state now kept shares no more.
    if (!undo_stack_.empty()) {
        EditorSnapshot& newest = undo_stack_.back();
        kept_bytes_ -= newest.held_apart;
        newest.held_apart = bytes_held_apart(newest.document, doc);
        kept_bytes_ += newest.held_apart;
    }
    // A state kept keeps none of what the sweep of empty runs kept, which the document edited holds.
    doc.swept_runs = {};
    undo_stack_.push_back({std::move(doc), selection});
    trim(limit);
}

void History::trim(std::size_t limit)
{
    while (undo_stack_.size() > limit || (kept_bytes_ > kKeptBytes && undo_stack_.size() > kFewestStates)) {
        kept_bytes_ -= undo_stack_.front().held_apart;
        undo_stack_.pop_front();
    }
}

bool History::undo(Document& doc, Selection& selection)
{
    if (!can_undo())
        return false;
    // The state undone to is the document again, and the one before it costs what it did beside it.
    kept_bytes_ -= undo_stack_.back().held_apart;
    undo_stack_.back().held_apart = 0;
    step(undo_stack_, redo_stack_, doc, selection);
    return true;
}

bool History::redo(Document& doc, Selection& selection)
{
    if (!can_redo())
        return false;
    step(redo_stack_, undo_stack_, doc, selection);
    // The state left is kept beside the one redone, which came after it.
    EditorSnapshot& left = undo_stack_.back();
    left.held_apart = bytes_held_apart(left.document, doc);
    kept_bytes_ += left.held_apart;
    return true;
}

}  // namespace quorvel

#include "editing/undo_history.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

struct DepthLimit {
    std::size_t above_nodes;
    std::size_t snapshots;
};

constexpr DepthLimit kLargeDocumentLimits[] = {{80'000, 4}, {20'000, 8}, {5'000, 16}};

struct BlockLimit {
    std::size_t above_bytes;
    std::size_t snapshots;
};

/// An edit of a block copies it into the next state, so a long block is kept in few.
constexpr BlockLimit kLongBlockLimits[] = {{8'000'000, 4}, {1'000'000, 16}};

/// Past this a block is as long as any limit asks.
constexpr std::size_t kLongestLimitedBlock =
    std::ranges::max(kLongBlockLimits, {}, &BlockLimit::above_bytes).above_bytes;

/// What an edit of a block copies: its text, and its runs where there are more than the one it holds in
/// itself, as a paragraph of a million formulas has. Counted no further than a limit asks, so that a
/// block of millions of runs is not read whole at every edit.
std::size_t copied_bytes(const Node& node)
{
    std::size_t bytes = node.spans.size() > 1 ? node.spans.size() * sizeof(InlineSpan) : 0;
    for (const InlineSpan& span : node.spans) {
        if (bytes > kLongestLimitedBlock)
            break;
        bytes += span.text.size();
    }
    return bytes;
}

std::size_t longest_block(const Document& doc)
{
    std::size_t longest = 0;
    for (const Node& node : doc.nodes)
        longest = std::max(longest, copied_bytes(node));
    return longest;
}

std::size_t depth_limit(const Document& doc, std::size_t capacity)
{
    for (const auto [above_nodes, snapshots] : kLargeDocumentLimits)
        if (doc.nodes.size() > above_nodes)
            return snapshots;
    // Few nodes are read quickly; many already keep few states.
    const std::size_t longest = longest_block(doc);
    for (const auto [above_bytes, snapshots] : kLongBlockLimits)
        if (longest > above_bytes)
            return std::min(snapshots, capacity);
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
}

void History::push(Document doc, const Selection& selection)
{
    redo_stack_.clear();
    const std::size_t limit = depth_limit(doc, capacity_);
    // A state kept keeps none of what the sweep of empty runs kept, which the document edited holds.
    doc.swept_runs = {};
    undo_stack_.push_back({std::move(doc), selection});
    while (undo_stack_.size() > limit)
        undo_stack_.pop_front();
}

bool History::undo(Document& doc, Selection& selection)
{
    if (!can_undo())
        return false;
    step(undo_stack_, redo_stack_, doc, selection);
    return true;
}

bool History::redo(Document& doc, Selection& selection)
{
    if (!can_redo())
        return false;
    step(redo_stack_, undo_stack_, doc, selection);
    return true;
}

}  // namespace quorvel

#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// A sum over the subtree of every node of a document, kept between edits so that a recount reads again
/// only the nodes that changed and those above them, however long the document.
///
/// `Rule::own(node)` is what one node counts by itself, and `Rule::add(sum, parent, child_sum)` adds the
/// sum of a child to that of its parent.
template <typename Rule>
class SubtreeTally {
public:
    using Sum = decltype(Rule::own(std::declval<const Node&>()));

    /// The sum of the whole tree.
    const Sum& count(const Document& doc);

private:
    void restart();
    void count_afresh(const Document& doc);
    void mark_changed_and_above(const Document& doc);
    void mark_with_ancestors(const Document& doc, NodeId id);
    void recount_marked(const Document& doc);
    void settle(const Document& doc);

    /// The sum of each node's subtree, by node id - 1. It holds for every node but those that changed since
    /// the last count, which `seen_` tells, and those in `unsettled_`.
    std::vector<Sum> entries_;
    SeenStamps seen_;
    /// Nodes that had changed but were out of the tree, and so are not counted as they stand.
    std::vector<std::size_t> unsettled_;
    std::vector<std::size_t> candidates_;
    std::vector<std::size_t> marked_list_;
    std::vector<bool> marked_;
    Stamp counted_ = 0;
    NodeId root_ = kNoNode;
};

template <typename Rule>
const typename SubtreeTally<Rule>::Sum& SubtreeTally<Rule>::count(const Document& doc)
{
    static const Sum kNothing{};
    if (!doc.has(doc.root))
        return kNothing;
    // Stamps name contents in any document, so a tally of another document, or of an earlier state
    // that undo brought back, is told apart node by node; only a shorter table cannot be the same.
    if (doc.nodes.size() < entries_.size())
        restart();
    if (doc.stamp() != counted_ || doc.root != root_ || doc.nodes.size() != entries_.size()) {
        const bool first = entries_.empty();
        entries_.resize(doc.nodes.size());
        marked_.resize(doc.nodes.size());
        if (first) {
            count_afresh(doc);
        } else {
            mark_changed_and_above(doc);
            recount_marked(doc);
            settle(doc);
        }
        counted_ = doc.stamp();
        root_ = doc.root;
    }
    return entries_[doc.root - 1];
}

template <typename Rule>
void SubtreeTally<Rule>::restart()
{
    entries_.clear();
    seen_.clear();
    unsettled_.clear();
}

/// To a tally that has counted nothing every node is new, so all are marked at once, and those that the
/// count did not reach are out of the tree: they are kept for the next count, as `settle` keeps them.
template <typename Rule>
void SubtreeTally<Rule>::count_afresh(const Document& doc)
{
    doc.nodes.catch_up(seen_, [](std::size_t) {});
    marked_.assign(marked_.size(), true);
    recount_marked(doc);
    for (std::size_t index = 0; index < marked_.size(); ++index) {
        if (!marked_[index])
            continue;
        marked_[index] = false;
        if (doc.nodes[index].parent != kNoNode)
            unsettled_.push_back(index);
    }
}

/// A changed node changes the sums of every node above it, and a moved one has changed its parents.
template <typename Rule>
void SubtreeTally<Rule>::mark_changed_and_above(const Document& doc)
{
    // Both the nodes kept from the last count and those that changed since come in order, so merging them
    // orders the candidates: a first count, which finds every node changed, sorts nothing.
    candidates_ = std::exchange(unsettled_, {});
    const auto kept = static_cast<std::ptrdiff_t>(candidates_.size());
    doc.nodes.catch_up(seen_, [this](std::size_t index) { candidates_.push_back(index); });
    std::ranges::inplace_merge(candidates_, candidates_.begin() + kept);
    // A root that was out of the tree need not have changed since.
    if (const std::size_t root = doc.root - 1; doc.root != root_) {
        const auto place = std::ranges::lower_bound(candidates_, root);
        if (place == candidates_.end() || *place != root)
            candidates_.insert(place, root);
    }
    candidates_.erase(std::ranges::unique(candidates_).begin(), candidates_.end());
    for (std::size_t index : candidates_)
        mark_with_ancestors(doc, static_cast<NodeId>(index + 1));
}

template <typename Rule>
void SubtreeTally<Rule>::mark_with_ancestors(const Document& doc, NodeId id)
{
    // Marking stops at the first node already marked, which also ends a walk round a loop.
    for (; doc.has(id) && !marked_[id - 1]; id = doc.get(id).parent) {
        marked_[id - 1] = true;
        marked_list_.push_back(id - 1);
    }
}

/// Sums each marked node after its children, taking the sums of unmarked children as they stand.
template <typename Rule>
void SubtreeTally<Rule>::recount_marked(const Document& doc)
{
    struct Open {
        NodeId id;
        std::size_t next_child = 0;
        Sum sum;
    };
    std::vector<Open> open;
    const auto enter = [&](NodeId id) {
        marked_[id - 1] = false;
        open.push_back({id, 0, Rule::own(doc.get(id))});
    };
    if (marked_[doc.root - 1])
        enter(doc.root);
    while (!open.empty()) {
        Open& top = open.back();
        const Node& node = doc.get(top.id);
        if (top.next_child < node.children.size()) {
            const NodeId child = node.children[top.next_child++];
            if (!doc.has(child))
                continue;
            if (marked_[child - 1])
                enter(child);
            else
                Rule::add(top.sum, node, entries_[child - 1]);
            continue;
        }
        entries_[top.id - 1] = std::move(top.sum);
        const NodeId done = top.id;
        open.pop_back();
        if (!open.empty())
            Rule::add(open.back().sum, doc.get(open.back().id), entries_[done - 1]);
    }
}

/// Keeps the nodes that changed but that the recount did not reach, which are still marked, for the next
/// count: they may come back into the tree without changing again. The top of a detached part is the
/// exception, since linking it again changes it. Then clears the marks that are left.
template <typename Rule>
void SubtreeTally<Rule>::settle(const Document& doc)
{
    for (std::size_t index : candidates_)
        if (marked_[index] && doc.nodes[index].parent != kNoNode)
            unsettled_.push_back(index);
    candidates_.clear();
    for (std::size_t index : marked_list_)
        marked_[index] = false;
    marked_list_.clear();
}

}  // namespace quorvel

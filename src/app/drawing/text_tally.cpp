#include "app/drawing/text_tally.h"

namespace quorvel::app {
namespace {

void add(DocumentStats& sum, const DocumentStats& part)
{
    sum.words += part.words;
    sum.chars += part.chars;
    sum.blocks += part.blocks;
    sum.headings += part.headings;
}

}  // namespace

const DocumentStats& TextTally::count(const Document& doc)
{
    static const DocumentStats kNothing;
    if (!doc.has(doc.root))
        return kNothing;
    // Stamps name contents in any document, so a tally of another document, or of an earlier state
    // that undo brought back, is told apart node by node; only a shorter table cannot be the same.
    if (doc.nodes.size() < entries_.size())
        entries_.clear();
    if (doc.stamp() != counted_ || doc.root != root_ || doc.nodes.size() != entries_.size()) {
        entries_.resize(doc.nodes.size());
        std::vector<bool> marked = mark_changed_and_above(doc);
        recount_marked(doc, marked);
        counted_ = doc.stamp();
        root_ = doc.root;
    }
    return entries_[doc.root - 1].subtree;
}

/// A changed node changes the counts of every node above it, and a moved one has changed its parents.
std::vector<bool> TextTally::mark_changed_and_above(const Document& doc)
{
    std::vector<bool> marked(entries_.size(), false);
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (doc.nodes.stamp(index) == entries_[index].stamp)
            continue;
        // Marking stops at the first node already marked, which also ends a walk round a loop.
        for (NodeId id = static_cast<NodeId>(index + 1); doc.has(id) && !marked[id - 1];
             id = doc.get(id).parent)
            marked[id - 1] = true;
    }
    return marked;
}

/// Sums each marked node after its children, taking the counts of unmarked children as they stand.
void TextTally::recount_marked(const Document& doc, std::vector<bool>& marked)
{
    struct Open {
        NodeId id;
        std::size_t next_child = 0;
        DocumentStats sum;
    };
    std::vector<Open> open;
    const auto enter = [&](NodeId id) {
        marked[id - 1] = false;
        open.push_back({id, 0, node_text_stats(doc.get(id))});
    };
    if (marked[doc.root - 1])
        enter(doc.root);
    while (!open.empty()) {
        Open& top = open.back();
        const std::vector<NodeId>& children = doc.get(top.id).children;
        if (top.next_child < children.size()) {
            const NodeId child = children[top.next_child++];
            if (!doc.has(child))
                continue;
            if (marked[child - 1])
                enter(child);
            else
                add(top.sum, entries_[child - 1].subtree);
            continue;
        }
        entries_[top.id - 1] = {doc.stamp(top.id), top.sum};
        const DocumentStats sum = top.sum;
        open.pop_back();
        if (!open.empty())
            add(open.back().sum, sum);
    }
}

}  // namespace quorvel::app

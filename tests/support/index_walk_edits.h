#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "document/document.h"

// The seeded edits that the walks of the kept indexes make alike, whatever kinds of block each builds.

namespace quorvel {

class IndexWalkEdits {
public:
    explicit IndexWalkEdits(unsigned seed) : random_(seed) {}

    /// A number below `below`.
    std::size_t pick(std::size_t below)
    {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_);
    }

    /// Any node that `doc` has made, its root among them.
    NodeId some_node(const Document& doc) { return static_cast<NodeId>(1 + pick(doc.nodes.size())); }

    /// Edit `kind`, 0 to 2, of those that any tree takes: a node labelled `word()` or left without a label,
    /// a node's text set to `word()` alone, or a node other than `root` detached.
    template <class Word>
    void edit_any(Document& doc, NodeId root, std::size_t kind, Word&& word)
    {
        const NodeId id = some_node(doc);
        if (kind == 0) {
            doc.edit(id).set_label(SharedString(pick(4) == 0 ? "" : word()));
        } else if (kind == 1) {
            doc.edit(id).spans.clear();
            doc.append_text(id, word());
        } else if (id != root) {
            doc.detach(id);
        }
    }

    /// Keeps `doc` as it stands, as undo keeps a state.
    void keep(const Document& doc) { earlier_.push_back(doc); }

    /// Puts `doc` back to one of the states kept, as undo and redo do; whether one was kept.
    bool go_back(Document& doc)
    {
        if (earlier_.empty())
            return false;
        doc = earlier_[pick(earlier_.size())];
        return true;
    }

private:
    std::mt19937 random_;
    std::vector<Document> earlier_;
};

}  // namespace quorvel

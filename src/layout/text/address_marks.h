#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "document/document.h"

namespace quorvel::flow {

/// Whether each of the few long paragraphs laid out last may hold a bare address or is a link, by its node
/// and the node's stamp: a long text laid out again at each letter typed beside it, as a long cell's is, is
/// not searched through for an address's mark each time.
class AddressMarks {
public:
    /// What `tell` answers for the paragraph, asked only where it was not known since its last edit.
    template <class Tell>
    bool of(const Document& doc, NodeId node, Stamp stamp, const Tell& tell)
    {
        const auto known = std::ranges::find_if(kept_, [&](const Kept& kept) {
            return kept.doc == &doc && kept.node == node && kept.stamp == stamp;
        });
        if (known != kept_.end())
            return known->marks;
        const bool marks = tell();
        note(doc, node, stamp, marks);
        return marks;
    }

    /// Keeps what a table of the paragraph's lines tells of it.
    void note(const Document& doc, NodeId node, Stamp stamp, bool marks)
    {
        std::erase_if(kept_, [&](const Kept& kept) { return kept.doc == &doc && kept.node == node; });
        if (kept_.size() == kTextsKept)
            kept_.erase(kept_.begin());
        kept_.push_back({&doc, node, stamp, marks});
    }

private:
    static constexpr std::size_t kTextsKept = 8;

    struct Kept {
        const Document* doc = nullptr;
        NodeId node = kNoNode;
        Stamp stamp = 0;
        bool marks = true;
    };
    std::vector<Kept> kept_;
};

}  // namespace quorvel::flow

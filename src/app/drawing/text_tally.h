#pragma once

#include <vector>

#include "document/document.h"
#include "document/outline.h"

namespace quorvel::app {

/// The counts of a document's text, kept between edits so that a recount reads again only the nodes that
/// changed and the sections above them, however long the document.
class TextTally {
public:
    /// The counts of the whole tree, as `document_stats` gives them.
    const DocumentStats& count(const Document& doc);

private:
    struct Entry {
        Stamp stamp = 0;  ///< Of the node when its subtree was counted; 0 until it is.
        DocumentStats subtree;
    };

    std::vector<bool> mark_changed_and_above(const Document& doc);
    void recount_marked(const Document& doc, std::vector<bool>& marked);

    std::vector<Entry> entries_;  ///< By node id - 1.
    Stamp counted_ = 0;
    NodeId root_ = kNoNode;
};

}  // namespace quorvel::app

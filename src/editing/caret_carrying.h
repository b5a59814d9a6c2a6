#pragma once

#include <span>

#include "document/caret.h"
#include "document/document.h"

namespace quorvel {

/// One edit of a document, as the view that made it saw it: the document before and after, and that view's
/// selection on both sides, which tells where the change begins where the texts alone leave it open (a
/// letter typed beside the same letter).
struct DocumentChange {
    const Document& before;
    const Document& after;
    Selection selection_before;
    Selection selection_after;
};

/// Moves selections of the document before the change to the same text after it, as the change moved its
/// own: a caret after the changed text moves with it, also into the block that took it over (a block split
/// or joined), and a caret in text that the change took out goes to where that text was. Costs in proportion
/// to the change, not to the document.
void carry_selections(const DocumentChange& change, std::span<Selection* const> selections);

}  // namespace quorvel

#pragma once

#include <span>
#include <string>

#include "document/caret.h"
#include "document/folds.h"

namespace quorvel {

/// Selects a text block's own text, without that of its children. Any other node changes nothing.
void select_node(const Document& doc, Selection& selection, NodeId id);

void select_all(const Document& doc, Selection& selection);

/// Selects the word, or else the run of spaces or of punctuation, at the active end.
void select_word_at(const Document& doc, Selection& selection);

/// Grows the selection to its block, then with each use to the next block around it.
void expand_selection(const Document& doc, Selection& selection);

/// The selection as plain text, with an empty line between blocks. Blocks at or under a node of `skip` are
/// left out unless the selection begins or ends in them.
std::string selected_text(const Document& doc, const Selection& selection, std::span<const NodeId> skip = {});

/// The text that a copy of the selection gives: the selected text without the blocks that the folds keep out
/// of sight, but for those at either end.
std::string copied_selection_text(const Document& doc, const Selection& selection, ViewFolds folds);

}  // namespace quorvel

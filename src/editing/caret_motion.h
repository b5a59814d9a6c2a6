#pragma once

#include "document/caret.h"

// Moves that need no layout. Each tells whether it could be made, and leaves the caret alone if not.

namespace quorvel {

/// One step within the caret's block. Entering the neighbouring span is a step of its own.
bool move_left(const Document& doc, Caret& caret);
bool move_right(const Document& doc, Caret& caret);

/// To the start of the word before the caret; from the start of a block, to the end of the previous one.
bool move_word_left(const Document& doc, Caret& caret);

/// To the end of the word after the caret; from the end of a block, to the start of the next one.
bool move_word_right(const Document& doc, Caret& caret);

/// To the start of the neighbouring text block.
bool move_to_prev_node(const Document& doc, Caret& caret);
bool move_to_next_node(const Document& doc, Caret& caret);

/// To the end of the text block before, where Left from the start of a block goes.
bool move_to_end_of_prev_node(const Document& doc, Caret& caret);

bool move_to_document_start(const Document& doc, Caret& caret);
bool move_to_document_end(const Document& doc, Caret& caret);

}  // namespace quorvel

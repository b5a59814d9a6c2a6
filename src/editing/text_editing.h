#pragma once

#include <string_view>

#include "document/caret.h"

// Typing, deleting and styling. An edit that cannot be made does nothing, and the undo snapshot is the
// caller's to take. Typing or deleting at a transclusion of this same document edits its source.

namespace quorvel {

/// Types into the caret's span, or beside it if that is an image, a formula or a footnote reference.
void insert_text(Document& doc, Caret& caret, std::string_view text);

/// Inserts the text as a span of its own, at whose end the caret then stands.
void insert_styled(Document& doc, Caret& caret, std::string_view text, InlineKind kind,
                   std::string_view href = {});

/// Inserts text as paragraphs, which empty lines separate; a code block takes it as it is.
void paste_plain_text(Document& doc, Caret& caret, std::string_view text);

/// Delete: removes the next character of the caret's block.
void delete_forward(Document& doc, Caret& caret);

/// Backspace: removes the previous character, or joins the block to the one before.
void delete_backward(Document& doc, Caret& caret);

/// Removes the selected text and the text blocks that lie wholly inside it; cells are only emptied. The
/// first and the last block are not joined.
void delete_selection(Document& doc, Selection& selection);

/// Enter: splits the block. It breaks a line of code, adds a row below a cell, and ends the list at an empty
/// item.
bool split_block(Document& doc, Caret& caret);

/// Gives the selected text an inline kind, or makes it plain if it is exactly one span of that kind.
/// `argument` is the target of a link or the key of a citation. The selection collapses to its start, in the
/// span that was styled.
void apply_style_to_selection(Document& doc, Selection& selection, InlineKind kind,
                              std::string_view argument = {});

}  // namespace quorvel

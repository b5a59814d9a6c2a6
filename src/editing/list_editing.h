#pragma once

#include <cstdint>

#include "document/caret.h"

// Edits of the list item at the caret. Each tells whether it changed anything.

namespace quorvel {

/// Nests the item under the one before it.
bool indent_list_item(Document& doc, Caret caret);

/// Moves a nested item out, to follow the item that held it.
bool outdent_list_item(Document& doc, Caret caret);

enum class ListType : std::uint8_t { Bulleted, Numbered };

/// Makes a paragraph, heading or quote a list of one item. An item in a list of the other type gives its list
/// that type; one in a list of this type becomes a paragraph after its list, inside the item that holds a
/// nested one.
bool toggle_list(Document& doc, Caret caret, ListType type);

/// Steps through open task, done task and plain item, making a list first where there is none.
bool toggle_task_item(Document& doc, Caret caret);

/// Turns the empty item at the caret into an empty paragraph after its list, one level out.
bool end_list(Document& doc, Caret& caret);

/// Moves the empty paragraph at the caret, the last block of an item that holds more, after the item's list:
/// one level further out, as an empty item leaves its list. False, with nothing changed, for any other block.
bool leave_item(Document& doc, Caret& caret);

}  // namespace quorvel

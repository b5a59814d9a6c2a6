#pragma once

#include <optional>
#include <string_view>

#include "document/caret.h"

// Edits of headings, sections and stretchtext. A refused edit changes nothing. The section of a caret is the
// nearest section or article around it.

namespace quorvel {

/// Makes the caret's block a heading of level 1 to 6, or for level 0 makes a heading or quote a paragraph.
bool set_heading_level(Document& doc, Caret caret, int level);

/// Makes the caret's block a heading whose rank follows from the sections around it.
bool make_header(Document& doc, Caret caret);

/// Makes a paragraph, numbered heading, list item or note a quote in its place, and a quote a paragraph.
bool toggle_quote(Document& doc, Caret caret);

/// Wraps the caret's block and those after it, up to the next heading, rule, section or thread.
bool wrap_in_section(Document& doc, Caret caret);
bool wrap_in_article(Document& doc, Caret caret);

/// Replaces the caret's section by its content.
bool unwrap_sectioning(Document& doc, Caret caret);

/// Moves the caret's section out of the one around it, and raises the rank of its heading.
bool promote_section(Document& doc, Caret caret);

/// Moves the caret's section into the one before it, and lowers the rank of its heading.
bool demote_section(Document& doc, Caret caret);

/// Swaps the caret's section with its neighbour, of whatever kind.
bool move_section_up(Document& doc, Caret caret);
bool move_section_down(Document& doc, Caret caret);

/// Folds a block behind a summary line, which is the beginning of its text if none is given.
bool wrap_block_in_stretch(Document& doc, NodeId id, std::string_view summary);

/// Replaces the stretch at or above a node by its content, and answers the first block of that.
std::optional<NodeId> unwrap_stretch(Document& doc, NodeId id);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

// The default text format: a Markdown dialect whose ":::" blocks carry all that Markdown cannot say.

namespace quorvel {

/// Reads any bytes, in linear time. What forms no construct is paragraph text.
Document parse_markup(std::string_view text);

/// Writes the whole document. Text that has no place in its own block follows it as ordinary blocks.
std::string serialize_markup(const Document& doc);

/// Whether the markup form keeps the anchor (`label`) of a node of this kind, so that links to it survive a
/// write and a read.
bool markup_keeps_anchor(NodeKind kind);

/// Outside text on one line, escaped so that it opens no block and no inline construct but a bare address.
std::string escape_markup(std::string_view text);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// A document of plain lines with one code block for each paragraph. One blank line parts two blocks;
/// further ones are kept as line feeds at the start of the next.
Document plain_text_document(std::string_view text);

/// The text of every node that has some, in document order, with an empty line between two nodes.
std::string serialize_plain_text(const Document& doc);

/// Whether the path ends in ".txt".
bool path_uses_plain_text(std::string_view path);

}  // namespace quorvel

#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// A source file as plain lines: code blocks in that language, cut at the empty lines that lie outside
/// comments and strings. Further empty lines are kept as line feeds at the start of the next block.
Document source_code_document(std::string_view text, std::string_view lang);

}  // namespace quorvel

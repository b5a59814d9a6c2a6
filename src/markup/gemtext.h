#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

// Gemtext, in which every line is one block and there is no inline markup.

namespace quorvel {

/// Reads any bytes into a flat document.
Document parse_gemtext(std::string_view text);

/// Writes the whole document. Blocks that gemtext cannot express become lines of plain text.
std::string serialize_gemtext(const Document& doc);

/// Whether at least three of the first forty lines are links, fences, list items or quotes.
bool looks_like_gemtext(std::string_view text);

/// Whether the path ends in ".gmi" or ".gemini".
bool path_uses_gemtext(std::string_view path);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

// A subset of Org: headings, lists, tables, source and quote blocks, footnotes, links, emphasis and math.

namespace quorvel {

/// Reads any bytes, in linear time. Comments, unknown "#+" lines and unknown properties are dropped.
Document parse_org(std::string_view text);

/// Writes the whole document. Blocks that Org cannot express become paragraphs.
std::string serialize_org(const Document& doc);

/// Whether the path ends in ".org".
bool path_uses_org(std::string_view path);

}  // namespace quorvel

#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Reads the attributes on the opening line of a ":::" block into its node, as far as its kind has them.
/// A value that is missing or not allowed leaves its field alone.
void read_extension_attributes(Document& doc, NodeId id, std::string_view line);

}  // namespace quorvel

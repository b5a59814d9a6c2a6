#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Appends the blocks of markup that came from outside. Its addresses are resolved against `base`, if there
/// is one, and nothing in it can reach a local file: such addresses and all transclusions are dropped.
void append_foreign_markdown(Document& doc, NodeId parent, std::string_view markdown, std::string_view base);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "import/html/import_options.h"

namespace quorvel {

/// Appends the blocks of an HTML fragment to `parent`. Any text is accepted: what is malformed or nested
/// too deeply gives its plain text.
void html_append_blocks(Document& doc, NodeId parent, std::string_view html, const HtmlOptions& options);

/// Appends a fragment as a collapsed region of page chrome and answers that region, or `kNoNode` when the
/// fragment holds nothing. A fragment that is itself one region keeps its own label.
NodeId html_append_chrome(Document& doc, NodeId parent, std::string label, std::string_view html,
                          const HtmlOptions& options);

}  // namespace quorvel

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "hypertext/locator.h"

// What a pane shows in place of a document when asked for its source.

namespace quorvel {

struct SourceViewText {
    std::string text{};
    std::string language{};  ///< "text" or "xml".
    std::string warning{};   ///< Shown above the text; empty for none.
};

/// The `raw` text that the document was read from, for `SourceRaw`, or the document as XML, for `SourceXml`.
/// Throws `std::invalid_argument` for any other kind, and for a document that XML cannot hold.
SourceViewText source_view_text(const Document& doc, SelectorKind kind, std::optional<std::string_view> raw);

/// One code block, after a note if there is a warning.
Document source_view_document(const SourceViewText& source);

/// Tells which nodes have text that the XML leaves out; empty when there are none.
std::string unwritten_spans_warning(const Document& doc, std::span<const NodeId> nodes);

}  // namespace quorvel

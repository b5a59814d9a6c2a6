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

/// What a document that keeps no text it was read from is, which the raw view says in place of that text.
enum class RawSourceGap {
    Generated,       ///< An importer or a service adapter made it.
    LocalDocument,   ///< It was begun here, and is kept by the program rather than in a file.
    UnreadableFile,  ///< Its file cannot be read now.
};

struct NoRawSource {
    RawSourceGap gap = RawSourceGap::Generated;
    std::string reason{};  ///< Why the file cannot be read.
};

/// The `raw` text that the document was read from, for `SourceRaw`, or the document as XML, for `SourceXml`;
/// without a raw text, the raw view says why there is none.
/// Throws `std::invalid_argument` for any other kind, and for a document that XML cannot hold.
SourceViewText source_view_text(const Document& doc, SelectorKind kind, std::optional<std::string_view> raw,
                                const NoRawSource& missing = {});

/// One code block, after a note if there is a warning.
Document source_view_document(const SourceViewText& source);

/// Tells which nodes have text that the XML leaves out; empty when there are none.
std::string unwritten_spans_warning(const Document& doc, std::span<const NodeId> nodes);

}  // namespace quorvel

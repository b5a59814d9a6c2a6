#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// A compact form of the whole node table and the metadata, but for `native_url` and `plain_lines`, and
/// without the notices, which speak of the file that a document was read from, not of a stored copy.
std::string encode_document(const Document& doc);

/// Absent unless the bytes are exactly one encoded document whose links form a tree. Takes no more memory
/// than in proportion to the bytes.
std::optional<Document> decode_document(std::string_view bytes);

}  // namespace quorvel

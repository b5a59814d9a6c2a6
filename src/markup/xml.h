#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

// The canonical text form of a document: a strict subset of XML 1.0 in UTF-8 with one element for each
// node, and without declarations, namespaces, comments or CDATA sections.

namespace quorvel {

/// What the writer does with text that is not UTF-8, or holds a character that XML forbids.
enum class XmlInvalid {
    Reject,   ///< Fail the whole call.
    Replace,  ///< Write U+FFFD for each offending byte.
};

/// Reads a document and numbers its nodes afresh, in document order.
/// Throws `std::invalid_argument`, "XML at byte N: ...", at the first fault.
Document parse_xml(std::string_view text);

/// Writes a document. The nodes whose spans the format has no place for are appended to `unwritten`.
/// Throws `std::invalid_argument`, "XML export: ...", for a tree that cannot be written.
std::string serialize_xml(const Document& doc, std::vector<NodeId>* unwritten = nullptr,
                          XmlInvalid invalid = XmlInvalid::Reject);

/// Whether the path ends in ".xml".
bool path_uses_xml(std::string_view path);

}  // namespace quorvel

#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

// Every document file is read and written through here, in the format that its path and text call for.

namespace quorvel {

enum class DocumentFormat { Jats, Xml, SourceCode, PlainText, SExpression, Gemtext, Org, Html, Markup };

/// The format in which `parse_document` reads this file.
DocumentFormat format_for_reading(std::string_view text, std::string_view path);

/// Reads a file's text. Only XML can fail, with `std::invalid_argument`; besides ".xml" files, that is the
/// format of an S-expression path whose text does not open with "(".
Document parse_document(std::string_view text, std::string_view path);

/// The page to show in place of a file that `parse_document` refused with this message.
Document xml_import_failure_page(std::string_view message);

/// Writes a document for a path. S-expression paths get XML and HTML paths get markup. Only XML can fail,
/// with `std::invalid_argument`.
std::string serialize_document(const Document& doc, std::string_view path);

/// Whether what `serialize_document` writes for the path keeps which stretches are folded: the text formats
/// read every stretch folded, whatever it was.
bool path_keeps_folds(std::string_view path);

/// One ending of each format that `serialize_document` writes, as a message lists them: ".xml, .md, .org,
/// .gmi or .txt".
std::string_view written_format_endings();

/// The ending of a file name under which `serialize_document` writes no format of its own, such as ".docx"
/// or ".html", which get markup that would not read back as the ending says. Empty for the endings of the
/// formats it writes and for a name without an ending, which gets markup.
std::string_view unwritten_ending(std::string_view path);

/// Reads a stored document: an S-expression if it looks like one, else XML, which can throw.
Document parse_stored_document(std::string_view text);

/// Writes a document for storing, as XML. Invalid text is repaired; a broken tree still throws.
std::string serialize_stored_document(const Document& doc);

/// Whether the document at this path is plain text or source code, and so is written as plain lines.
bool path_holds_lines(std::string_view path, const Document& doc);

}  // namespace quorvel

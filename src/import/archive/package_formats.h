#pragma once

#include <optional>
#include <string>

#include "import/archive/converted_book.h"
#include "import/archive/zip_archive.h"

// The packaged formats that are read without the outside converter. Each fails, with the reason in
// `error`, only for a package that lacks or damages what it needs.

namespace quorvel {

/// An EPUB book: its spine in reading order, with the title and authors of its package file.
std::optional<ConvertedDocument> convert_epub(ZipArchive& archive, std::string* error);

/// An OpenDocument text.
std::optional<ConvertedDocument> convert_odt(ZipArchive& archive, std::string* error);

/// An Office Open XML word-processing document.
std::optional<ConvertedDocument> convert_docx(ZipArchive& archive, std::string* error);

}  // namespace quorvel

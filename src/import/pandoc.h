#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Whether the path names a format that is converted to markup when it is opened.
bool is_pandoc_path(std::string_view path);

/// Whether the converter can be run.
bool pandoc_available();

/// The extensions of the formats that are imported, each with its dot.
std::vector<std::string> pandoc_extensions();

/// Where the markup that is converted from a file is kept.
std::string import_markdown_path(const std::string& path);

struct ImportResult {
    bool ok = false;
    std::string markdown_path;
    std::string error;
};

/// Converts a file to markup in the import cache, unless it is there already from the file as it is now.
/// EPUB, ODT and DOCX are converted here; the other formats need the outside converter, which is absent.
/// A failure leaves the cache as it was.
ImportResult import_via_pandoc(const std::string& path);

/// What the program says of a converted file, kept beside the markup converted from it at `markdown_path`.
std::vector<SourceNotice> import_notices(const std::string& markdown_path);

/// What the status line says when the import of a file failed with this error. The formats converted here
/// failed on the file itself; any other needs the outside converter, which is absent.
std::string import_failure_message(std::string_view path, std::string_view error);

/// The page shown in place of a file whose import failed with this error.
Document import_failure_page(std::string_view path, std::string_view error);

/// Forgets the converted markup of a file, so that the next import converts it again.
void invalidate_import(const std::string& path);

}  // namespace quorvel

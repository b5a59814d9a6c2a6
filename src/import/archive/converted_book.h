#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "import/archive/zip_archive.h"

// What the converters of packaged documents share: each turns its format into HTML, one part for each file
// of the package, and this makes one document of the parts with the pictures that they show.

namespace quorvel {

/// One file of a package in HTML, whole or just its body.
struct HtmlPart {
    std::string entry;  ///< The archive entry that the part's addresses are relative to.
    std::string html;
};

/// A file of the package that the document shows, and where beside its markup it is to be written.
struct PackagedPicture {
    std::string entry;
    std::string file;  ///< Relative to the markup, such as "media/3.png".
};

struct ConvertedDocument {
    Document doc;
    std::vector<PackagedPicture> pictures;
};

/// How the tables of the parts are read.
enum class PartTables : std::uint8_t {
    AsWritten,        ///< Every table is one, as the document's author made it.
    LayoutFlattened,  ///< One that only lays out its cells, as a page for reading may, is read as their
                      ///< blocks.
};

/// Imports the parts in their order. Links between parts become links within the document, and every
/// address that named a file of the package or of this machine, except a picture of the package, is dropped.
/// When the archive left text out, a note at the top says so.
ConvertedDocument convert_html_parts(const std::vector<HtmlPart>& parts, const ZipArchive& archive,
                                     const DocumentMeta& meta, PartTables tables);

/// The folder below the markup that pictures go to.
inline constexpr std::string_view kPictureFolder = "media";

}  // namespace quorvel

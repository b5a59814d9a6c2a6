// Reads any bytes as a ZIP archive from memory: every entry, then the book and the two office documents
// that it might be, each over an archive of its own so that one's budget does not starve the next.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "import/archive/package_formats.h"
#include "import/archive/zip_archive.h"

namespace {

using Converter = std::optional<quorvel::ConvertedDocument> (*)(quorvel::ZipArchive&, std::string*);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<quorvel::ZipArchive> archive = quorvel::open_zip(bytes, &error);
    if (!archive)
        return 0;
    for (const quorvel::ZipEntry& entry : archive->entries) {
        (void)quorvel::read_zip_entry(*archive, entry, &error);
        (void)quorvel::zip_relative_path(entry.name, "../x/./y");
    }
    for (Converter convert : {Converter{quorvel::convert_epub}, Converter{quorvel::convert_odt},
                              Converter{quorvel::convert_docx}}) {
        std::optional<quorvel::ZipArchive> fresh = quorvel::open_zip(bytes, &error);
        (void)convert(*fresh, &error);
    }
    return 0;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/numbers.h"
#include "import/shown_part.h"

// A ZIP archive read from memory: its central directory, and the files in it one at a time. Each file is
// checked against its size and CRC-32, and no file may unpack to more than `kMaxZipEntrySize`. The text
// that the converters take from one archive is bounded as what is shown of a plain file too large to open.

namespace quorvel {

inline constexpr std::size_t kMaxZipEntrySize = 64 * kMebibyte;
/// What all the files that one archive is asked for may unpack to together.
inline constexpr std::size_t kMaxZipUnpackedTotal = 256 * kMebibyte;

enum class ZipMethod : std::uint16_t { Stored = 0, Deflated = 8 };

/// One file of the directory.
struct ZipEntry {
    std::string name;  ///< As stored: "/" between folders, maybe with "..", maybe absolute.
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t header_offset = 0;
};

struct ZipArchive {
    std::string bytes;
    std::vector<ZipEntry> entries;
    /// The places of `entries` in the order of their names, those of one name in the archive's order, so that
    /// a look-up halves rather than reads them all.
    std::vector<std::uint32_t> by_name;
    /// How much more its files may unpack to.
    std::size_t unpack_budget = kMaxZipUnpackedTotal;
    /// How much more text `read_zip_text` may give; the rest is left out.
    std::size_t text_budget = kShownPartBytes;
    std::uint64_t text_given = 0;
    std::uint64_t text_left_out = 0;  ///< Of the entries asked for, as their sizes declare it.
};

/// Reads the directory of an archive. Nothing, with the reason in `error`, for what is no readable archive.
std::optional<ZipArchive> open_zip(std::string bytes, std::string* error);

/// The entry of this exact name, the first in the archive where several have it.
const ZipEntry* find_zip_entry(const ZipArchive& archive, std::string_view name);

/// The unpacked bytes of an entry. Nothing, with the reason in `error`, for a damaged, encrypted or too
/// large entry, an unknown method, or one that would exceed the archive's budget.
std::optional<std::string> read_zip_entry(ZipArchive& archive, const ZipEntry& entry, std::string* error);

/// The same for the entry of this name.
std::optional<std::string> read_zip_entry(ZipArchive& archive, std::string_view name, std::string* error);

/// The text of the entry of this name, as `read_zip_entry` reads it, cut to what is left of the archive's
/// `text_budget` where the text is still whole: at the end of its last whole tag where that keeps most of the
/// budget, else before a tag cut in two or between two characters; an entry beyond the budget is not unpacked
/// at all and reads as empty.
std::optional<std::string> read_zip_text(ZipArchive& archive, std::string_view name, std::string* error);

/// The name of an entry that `reference` points at, relative to the folder of `from`: "." and ".." are
/// resolved and "\" counts as "/". Nothing when it would climb above the archive's root or is empty.
std::optional<std::string> zip_relative_path(std::string_view from, std::string_view reference);

}  // namespace quorvel

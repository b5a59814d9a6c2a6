/*
 * Finds the central directory of a ZIP archive held in memory, parses it into entries, and unpacks
 * single entries when asked. Opening comes first: it locates the end record, takes wider values
 * from the ZIP64 records where the narrow ones are marked, parses the entries one after another,
 * and builds the sorted name index that look-ups search. A read then goes from an entry to its
 * local header and packed bytes, and gives the result out only once size and checksum agree.
 * Successful reads lower budgets kept in the archive object, so what a read returns depends on the
 * reads before it.
 */
#include "import/archive/zip_archive.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>

#include "foundation/byte_reader.h"
#include "foundation/checksums.h"
#include "foundation/failure.h"
#include "foundation/inflate.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kEndSignature = "PK\x05\x06";
constexpr std::string_view kEnd64Signature = "PK\x06\x06";
constexpr std::string_view kEnd64LocatorSignature = "PK\x06\x07";
constexpr std::string_view kCentralSignature = "PK\x01\x02";
constexpr std::string_view kLocalSignature = "PK\x03\x04";

// The sizes of the fixed parts of the records, in bytes; names, extra fields and comments come on
// top of them.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEnd64LocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kLongestComment = 0xFFFF;

constexpr std::uint16_t kZip64ExtraId = 1;
// A narrow field holding all ones says that its real value stands in a ZIP64 record.
constexpr std::uint32_t kZip64Mark32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Mark16 = 0xFFFF;
constexpr std::uint16_t kEncryptedFlag = 1;

/// The fields of the archive from `at` on; none beyond its end.
ByteReader fields_at(std::string_view bytes, std::size_t at)
{
    // `substr` throws for a start beyond the end, so such a start gives an empty reader instead.
    return ByteReader(at <= bytes.size() ? bytes.substr(at) : std::string_view());
}

struct Directory {
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// Searches backwards, because a comment of up to 65535 bytes may follow the record. The start can
// thus lie at most 22 + 65535 = 65557 bytes before the end of the archive.
std::optional<std::size_t> find_end_record(std::string_view bytes)
{
    if (bytes.size() < kEndSize)
        return std::nullopt;
    const std::size_t lowest = bytes.size() - std::min(bytes.size(), kEndSize + kLongestComment);
    // The decrement happens within the test, so the first place tried is size - 22 and the last is
    // `lowest`. With 100 bytes these are 78 and 0, and the unsigned counter is not used after it
    // passes 0.
    for (std::size_t at = bytes.size() - kEndSize + 1; at-- > lowest;)
        if (bytes.substr(at, kEndSignature.size()) == kEndSignature)
            return at;
    return std::nullopt;
}

/// The larger fields of an archive that needs them, from the record that the locator before `end` names.
bool read_zip64_directory(std::string_view bytes, std::size_t end, Directory& directory)
{
    // The locator ends exactly where the end record begins. The size test comes first, since `end
    // - 20` would wrap round for a smaller `end`.
    if (end < kEnd64LocatorSize || bytes.substr(end - kEnd64LocatorSize, 4) != kEnd64LocatorSignature)
        return false;
    ByteReader locator = fields_at(bytes, end - kEnd64LocatorSize + 8);
    const auto record_at = locator.little_endian<std::uint64_t>();
    if (record_at > bytes.size() || bytes.substr(record_at, 4) != kEnd64Signature)
        return false;
    // Byte 24 is where the counts start. The four 8-byte fields from there, one of them skipped,
    // end at 24 + 32 = 56, the record's fixed size.
    ByteReader record = fields_at(bytes, record_at + 24);
    directory.count = record.little_endian<std::uint64_t>();
    record.skip(8);
    directory.size = record.little_endian<std::uint64_t>();
    directory.offset = record.little_endian<std::uint64_t>();
    // On failure `directory` may already be overwritten, so the caller must drop it. The sum
    // cannot overflow, because `record_at` was found to lie within the archive.
    return record.ok() && record_at + kEnd64Size <= bytes.size();
}

std::optional<Directory> read_directory(std::string_view bytes, std::string* error)
{
    const std::optional<std::size_t> end = find_end_record(bytes);
    if (!end) {
        fail(error, "not a ZIP archive");
        return std::nullopt;
    }
    ByteReader record = fields_at(bytes, *end + 10);
    // Initialisers in braces are evaluated from left to right, so the three reads follow the order
    // of the fields in the record. Byte 10 holds the count of entries.
    Directory directory{.count = record.little_endian<std::uint16_t>(),
                        .size = record.little_endian<std::uint32_t>(),
                        .offset = record.little_endian<std::uint32_t>()};
    // One marked field is enough to need the ZIP64 record, which then replaces all three values.
    const bool needs_zip64 =
        directory.count == kZip64Mark16 || directory.size == kZip64Mark32 || directory.offset == kZip64Mark32;
    if (needs_zip64 && !read_zip64_directory(bytes, *end, directory)) {
        fail(error, "damaged ZIP64 directory");
        return std::nullopt;
    }
    // Every entry takes at least a fixed header, so a count that the directory cannot hold is a lie.
    if (directory.offset > bytes.size() || directory.size > bytes.size() - directory.offset ||
        directory.count > directory.size / kCentralSize) {
        fail(error, "damaged ZIP directory");
        return std::nullopt;
    }
    return directory;
}

/// Replaces the fields that are marked as too large for their width by those of the ZIP64 extra field.
void apply_zip64_extra(std::string_view extra, ZipEntry& entry)
{
    // The extra data is a chain of blocks, each with an id, a size and that many bytes. Blocks
    // with another id are stepped over.
    ByteReader fields(extra);
    while (fields.ok()) {
        const auto id = fields.little_endian<std::uint16_t>();
        const auto size = fields.little_endian<std::uint16_t>();
        ByteReader field(fields.take_at_most(size));
        if (id != kZip64ExtraId)
            continue;
        // The block holds wide values only for marked fields, in this order, so an unmarked field
        // must not consume any bytes. If `size` and `header_offset` are marked but `packed_size`
        // is 500, the first 8 bytes go to `size` and the next 8 to `header_offset`. A value that
        // the block is too short for keeps its mark.
        for (std::uint64_t* value : {&entry.size, &entry.packed_size, &entry.header_offset})
            if (*value == kZip64Mark32 && field.ok())
                if (const auto wide = field.little_endian<std::uint64_t>(); field.ok())
                    *value = wide;
        return;
    }
}

// Reads one entry and leaves `fields` at the start of the next. The reads and skips up to the name
// must add up to the 46 bytes of the fixed header, or every later entry would be misread.
std::optional<ZipEntry> read_central_entry(ByteReader& fields)
{
    if (fields.take(4) != kCentralSignature)
        return std::nullopt;
    fields.skip(4);
    ZipEntry entry;
    entry.flags = fields.little_endian<std::uint16_t>();
    entry.method = fields.little_endian<std::uint16_t>();
    fields.skip(4);
    entry.crc = fields.little_endian<std::uint32_t>();
    entry.packed_size = fields.little_endian<std::uint32_t>();
    entry.size = fields.little_endian<std::uint32_t>();
    const auto name_size = fields.little_endian<std::uint16_t>();
    const auto extra_size = fields.little_endian<std::uint16_t>();
    const auto comment_size = fields.little_endian<std::uint16_t>();
    fields.skip(8);
    entry.header_offset = fields.little_endian<std::uint32_t>();
    entry.name = fields.take(name_size);
    // Has to follow the reads of both sizes and the offset, since it looks for the marks in them.
    apply_zip64_extra(fields.take(extra_size), entry);
    fields.skip(comment_size);
    if (!fields.ok())
        return std::nullopt;
    return entry;
}

/// Where the data of an entry lies, after its local header.
std::optional<std::string_view> packed_data(std::string_view bytes, const ZipEntry& entry)
{
    // The bound is tested before `substr`, which would throw for an offset beyond the end.
    if (entry.header_offset > bytes.size() || bytes.substr(entry.header_offset, 4) != kLocalSignature)
        return std::nullopt;
    ByteReader header = fields_at(bytes, entry.header_offset + 26);
    // The local header has its own name and extra lengths, at bytes 26 and 28, which may differ
    // from those in the directory. A header at 100 with a name of 8 and no extra field puts the
    // data at 100 + 30 + 8 = 138. The two reads may run in either order, as only their sum counts.
    const std::uint64_t data_at = entry.header_offset + kLocalSize + header.little_endian<std::uint16_t>() +
                                  header.little_endian<std::uint16_t>();
    // Subtracting from the archive's size, once `data_at` is known to lie within it, avoids a sum
    // that a huge `packed_size` could overflow.
    if (!header.ok() || data_at > bytes.size() || entry.packed_size > bytes.size() - data_at)
        return std::nullopt;
    return bytes.substr(data_at, entry.packed_size);
}

std::optional<std::string> unpack(std::string_view packed, const ZipEntry& entry)
{
    switch (static_cast<ZipMethod>(entry.method)) {
    case ZipMethod::Stored: return std::string(packed);
    case ZipMethod::Deflated: return inflate_raw(packed, entry.size);
    }
    // Any method other than the two above ends here; `read_zip_entry` tells this case from damaged
    // data by looking at the method again.
    return std::nullopt;
}

void index_by_name(ZipArchive& archive)
{
    // Sorts places rather than entries, so `entries` keeps the archive's order. Names b, a, b give
    // 1, 0, 2; the stable sort keeps 0 before 2, which lets a look-up find the first b.
    archive.by_name.resize(archive.entries.size());
    std::iota(archive.by_name.begin(), archive.by_name.end(), std::uint32_t{0});
    std::ranges::stable_sort(archive.by_name, std::less<>(), [&](std::uint32_t place) {
        return std::string_view(archive.entries[place].name);
    });
}

/// Where a text of markup longer than `budget` ends as a beginning with nothing broken in it: after its last
/// whole tag where that keeps most of the budget, so that a part ends where one of its elements does; else
/// before a tag that the budget ends in, or between two characters of the text, not within a reference.
std::size_t whole_text_within(std::string_view text, std::size_t budget)
{
    // A reference is a few letters or digits between "&" and ";".
    constexpr std::size_t kLongestReference = 32;
    const std::string_view fits = text.substr(0, shown_part_end(text, budget, '>'));
    if (fits.ends_with('>'))
        return fits.size();
    // A "<" after the last ">" opens a tag that the cut left unfinished. In "<p>one <b" the last
    // ">" is at 2 and the "<" at 7, so the text ends at 7.
    const std::size_t tag_end = fits.rfind('>');
    const std::size_t after_tag = tag_end == std::string_view::npos ? 0 : tag_end + 1;
    if (const std::size_t tag_start = fits.find('<', after_tag); tag_start != std::string_view::npos)
        return tag_start;
    // An "&" near the end with no ";" after it may be a reference cut in two. "<p>a &am" is cut at
    // 5, before the "&"; one more than 32 bytes from the end counts as plain text.
    const std::size_t ampersand = fits.rfind('&');
    if (ampersand != std::string_view::npos && ampersand >= after_tag &&
        fits.size() - ampersand <= kLongestReference && fits.find(';', ampersand) == std::string_view::npos)
        return ampersand;
    return fits.size();
}

}  // namespace

std::optional<ZipArchive> open_zip(std::string bytes, std::string* error)
{
    const std::optional<Directory> directory = read_directory(bytes, error);
    if (!directory)
        return std::nullopt;

    ZipArchive archive;
    // `read_directory` has limited the count to the directory's size divided by 46, so this
    // reservation stays in proportion to the archive.
    archive.entries.reserve(directory->count);
    ByteReader fields(std::string_view(bytes).substr(directory->offset, directory->size));
    for (std::uint64_t i = 0; i < directory->count; ++i) {
        std::optional<ZipEntry> entry = read_central_entry(fields);
        if (!entry) {
            fail(error, "damaged ZIP directory");
            return std::nullopt;
        }
        archive.entries.push_back(std::move(*entry));
    }
    // Moved only after the loop, because `fields` looks into `bytes`, and moving a string may
    // invalidate views of it.
    archive.bytes = std::move(bytes);
    index_by_name(archive);
    return archive;
}

const ZipEntry* find_zip_entry(const ZipArchive& archive, std::string_view name)
{
    const auto found =
        std::ranges::lower_bound(archive.by_name, name, std::less<>(), [&](std::uint32_t place) {
            return std::string_view(archive.entries[place].name);
        });
    // The search gives the first name that is not less than the wanted one, which may be a greater
    // name or the end. The pointer returned below stays valid only while `entries` is neither
    // changed nor destroyed.
    if (found == archive.by_name.end() || archive.entries[*found].name != name)
        return nullptr;
    return &archive.entries[*found];
}

std::optional<std::string> read_zip_entry(ZipArchive& archive, const ZipEntry& entry, std::string* error)
{
    const auto refuse = [&](std::string_view reason) {
        fail(error, concat({reason, ": ", entry.name}));
        return std::nullopt;
    };
    // The tests up to the budget use only what the directory declares, so an entry refused by them
    // costs no unpacking.
    if (entry.flags & kEncryptedFlag)
        return refuse("encrypted file in the archive");
    if (entry.size > kMaxZipEntrySize)
        return refuse("file in the archive too large");
    if (entry.size > archive.unpack_budget)
        return refuse("archive unpacks to too much");
    const std::optional<std::string_view> packed = packed_data(archive.bytes, entry);
    if (!packed)
        return refuse("damaged file in the archive");
    std::optional<std::string> unpacked = unpack(*packed, entry);
    if (!unpacked && entry.method != static_cast<std::uint16_t>(ZipMethod::Stored) &&
        entry.method != static_cast<std::uint16_t>(ZipMethod::Deflated))
        return refuse("unknown compression in the archive");
    // Also catches a stored entry whose packed size differs from its declared size.
    if (!unpacked || unpacked->size() != entry.size || crc32(*unpacked) != entry.crc)
        return refuse("damaged file in the archive");
    // Cannot go below zero: the unpacked size equals `entry.size`, which was found to fit the
    // budget. Refused entries cost nothing, while reading one twice is charged twice.
    archive.unpack_budget -= unpacked->size();
    return unpacked;
}

std::optional<std::string> read_zip_entry(ZipArchive& archive, std::string_view name, std::string* error)
{
    const ZipEntry* entry = find_zip_entry(archive, name);
    if (!entry) {
        fail(error, concat({"missing from the archive: ", name}));
        return std::nullopt;
    }
    return read_zip_entry(archive, *entry, error);
}

std::optional<std::string> read_zip_text(ZipArchive& archive, std::string_view name, std::string* error)
{
    const ZipEntry* entry = find_zip_entry(archive, name);
    // With the budget spent, an existing entry reads as empty even if it is damaged. A missing
    // name still goes on to `read_zip_entry` and fails there.
    if (entry && archive.text_budget == 0) {
        archive.text_left_out += entry->size;
        return std::string();
    }
    std::optional<std::string> text = read_zip_entry(archive, name, error);
    if (!text)
        return std::nullopt;
    if (text->size() <= archive.text_budget) {
        archive.text_budget -= text->size();
        archive.text_given += text->size();
        return text;
    }
    text->resize(whole_text_within(*text, archive.text_budget));
    // `entry` is not null here, as the read by the same name succeeded. Of 1500 bytes cut to 980,
    // 520 count as left out and 980 as given.
    archive.text_left_out += entry->size - text->size();
    archive.text_given += text->size();
    // Set to zero even when the cut fell short of the budget, so that no later entry adds text
    // after the gap.
    archive.text_budget = 0;
    return text;
}

std::optional<std::string> zip_relative_path(std::string_view from, std::string_view reference)
{
    const std::optional<TextHalves> folder = split_last(from, '/');
    // "../img/a.png" seen from "book/text/one.xhtml" joins to "book/text/../img/a.png" and
    // resolves to "book/img/a.png". A reference starting with "/" counts from the root; its empty
    // first part is dropped below.
    std::string joined = reference.starts_with('/') || !folder ? std::string(reference)
                                                               : concat({folder->before, "/", reference});
    std::ranges::replace(joined, '\\', '/');
    std::vector<std::string_view> parts;
    for (const std::string_view part : split(joined, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part != "..")
            parts.push_back(part);
        else if (parts.empty())
            return std::nullopt;
        else
            parts.pop_back();
    }
    if (parts.empty())
        return std::nullopt;
    return join(parts, "/");
}

}  // namespace quorvel

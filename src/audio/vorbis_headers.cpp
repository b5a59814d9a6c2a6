#include "audio/vorbis_headers.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "foundation/byte_reader.h"

namespace quorvel {
namespace {

constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kHeaderPackets = 3;
constexpr std::string_view kIdentification = "\x01vorbis";
constexpr std::string_view kComment = "\x03vorbis";
constexpr std::string_view kSetup = "\x05vorbis";

/// The decoder's own record, its window tables and the buffers of each channel, counted generously.
constexpr std::uint64_t kFixedMemory = 128 << 10;
/// A codebook's record, with its table of short codes.
constexpr std::uint64_t kCodebookRecord = 4 << 10;

/// The first packets of the stream, as the decoder gathers them: pages in file order, each packet the run
/// of its segments up to one shorter than 255 bytes. A packet that the file cuts short holds what is there.
std::vector<std::vector<std::uint8_t>> header_packets(std::span<const std::uint8_t> data)
{
    std::vector<std::vector<std::uint8_t>> packets(1);
    std::size_t at = 0;
    while (packets.size() <= kHeaderPackets && at + kPageHeader <= data.size()) {
        if (std::string_view(reinterpret_cast<const char*>(data.data() + at), 4) != "OggS")
            break;
        const std::size_t segments = data[at + 26];
        const std::size_t table = at + kPageHeader;
        if (table + segments > data.size())
            break;
        std::size_t body = table + segments;
        for (std::size_t i = 0; i < segments && packets.size() <= kHeaderPackets; ++i) {
            const std::size_t length = std::min<std::size_t>(data[table + i], data.size() - body);
            packets.back().insert(packets.back().end(), data.begin() + static_cast<std::ptrdiff_t>(body),
                                  data.begin() + static_cast<std::ptrdiff_t>(body + length));
            body += length;
            if (data[table + i] < 255)
                packets.emplace_back();
        }
        at = body;
    }
    packets.resize(std::min(packets.size(), kHeaderPackets));
    return packets;
}

std::string_view text_of(const std::vector<std::uint8_t>& packet)
{
    return {reinterpret_cast<const char*>(packet.data()), packet.size()};
}

/// Reads bits from the low end of each byte up, as Vorbis packs them; past the end it reads zeros and
/// notes the overrun.
class PacketBits {
public:
    explicit PacketBits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t take(unsigned count)
    {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++at_)
            if (at_ / 8 < bytes_.size())
                value |= static_cast<std::uint32_t>((bytes_[at_ / 8] >> (at_ % 8)) & 1u) << i;
        return value;
    }

    /// Steps over bits without reading them; false when the packet does not hold that many.
    bool skip(std::uint64_t count)
    {
        if (count > left())
            return false;
        at_ += count;
        return true;
    }

    std::uint64_t left() const
    {
        const std::uint64_t total = std::uint64_t{bytes_.size()} * 8;
        return total > at_ ? total - at_ : 0;
    }

    bool overrun() const { return at_ > std::uint64_t{bytes_.size()} * 8; }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t at_ = 0;
};

std::optional<VorbisDemand> check_identification(const std::vector<std::uint8_t>& packet)
{
    ByteReader reader(text_of(packet));
    reader.expect(kIdentification);
    const auto version = reader.little_endian<std::uint32_t>();
    VorbisDemand demand;
    demand.channels = reader.byte();
    demand.rate = reader.little_endian<std::uint32_t>();
    reader.skip(12);
    const std::uint8_t sizes = reader.byte();
    const unsigned small = sizes & 15u;
    const unsigned large = sizes >> 4;
    if (!reader.ok() || version != 0 || demand.channels == 0 || demand.rate == 0 || small < 6 || large > 13 ||
        small > large)
        return std::nullopt;
    const std::uint64_t block = std::uint64_t{1} << large;
    demand.memory = kFixedMemory + block * 16 * (static_cast<std::uint64_t>(demand.channels) + 2);
    return demand;
}

/// The vendor, the count of comments and each comment's length must fit in the packet. The decoder keeps
/// a copy of each, with its terminator and a pointer to it, which a large picture among them makes large.
bool check_comments(const std::vector<std::uint8_t>& packet, std::uint64_t& memory)
{
    ByteReader reader(text_of(packet));
    reader.expect(kComment);
    reader.skip(reader.little_endian<std::uint32_t>());
    const std::size_t count = reader.plausible_count(reader.little_endian<std::uint32_t>(), 4);
    for (std::size_t i = 0; i < count && reader.ok(); ++i)
        reader.skip(reader.little_endian<std::uint32_t>());
    memory += packet.size() + std::uint64_t{count} * (sizeof(char*) + 1);
    return reader.ok() && reader.byte() != 0;
}

/// The largest r whose dims-th power does not pass the entries: the values of a lattice codebook.
std::uint64_t lattice_values(std::uint64_t entries, std::uint64_t dimensions)
{
    std::uint64_t low = 0;
    std::uint64_t high = entries;
    while (low < high) {
        const std::uint64_t mid = low + (high - low + 1) / 2;
        // From 2 up the power passes any 24-bit count within 25 steps.
        std::uint64_t power = 1;
        for (std::uint64_t i = 0; mid > 1 && i < dimensions && power <= entries; ++i)
            power *= mid;
        if (power <= entries)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

bool check_code_lengths(PacketBits& bits, std::uint32_t entries)
{
    if (bits.take(1) != 0) {
        // Ordered: runs of entries of one length, each length one more than the last.
        std::uint32_t length = bits.take(5) + 1;
        for (std::uint32_t entry = 0; entry < entries; ++length) {
            const std::uint32_t run = bits.take(static_cast<unsigned>(std::bit_width(entries - entry)));
            if (length >= 32 || run > entries - entry || bits.overrun())
                return false;
            entry += run;
        }
        return true;
    }
    const bool sparse = bits.take(1) != 0;
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        if (sparse && bits.take(1) == 0)
            continue;
        if (bits.take(5) == 31 || bits.overrun())
            return false;
    }
    return true;
}

/// Walks one codebook and adds what the decoder will allocate for it; false when it is malformed or its
/// values run past the packet.
bool check_codebook(PacketBits& bits, std::uint64_t& memory)
{
    if (bits.take(24) != 0x564342)
        return false;
    const std::uint32_t dimensions = bits.take(16);
    const std::uint32_t entries = bits.take(24);
    if ((dimensions == 0 && entries != 0) || !check_code_lengths(bits, entries))
        return false;
    // The residues expand each entry of a classifying book into as many bytes as it has dimensions.
    memory += kCodebookRecord + std::uint64_t{entries} * (25 + dimensions);
    const std::uint32_t lookup = bits.take(4);
    if (lookup == 0)
        return !bits.overrun();
    if (lookup > 2)
        return false;
    bits.take(32);
    bits.take(32);
    const std::uint32_t value_bits = bits.take(4) + 1;
    bits.take(1);
    const std::uint64_t values =
        lookup == 1 ? lattice_values(entries, dimensions) : std::uint64_t{entries} * dimensions;
    if (values == 0 || !bits.skip(values * value_bits))
        return false;
    memory += values * 2 + std::uint64_t{entries} * dimensions * 4;
    return true;
}

bool check_setup(const std::vector<std::uint8_t>& packet, std::uint64_t& memory)
{
    if (!text_of(packet).starts_with(kSetup))
        return false;
    PacketBits bits(std::span<const std::uint8_t>(packet).subspan(kSetup.size()));
    const std::uint32_t codebooks = bits.take(8) + 1;
    for (std::uint32_t i = 0; i < codebooks; ++i)
        if (!check_codebook(bits, memory) || memory > kVorbisMostMemory)
            return false;
    return true;
}

}  // namespace

std::optional<VorbisDemand> check_vorbis_headers(std::span<const std::uint8_t> data)
{
    const std::vector<std::vector<std::uint8_t>> packets = header_packets(data);
    if (packets.size() < kHeaderPackets)
        return std::nullopt;
    std::optional<VorbisDemand> demand = check_identification(packets[0]);
    // The comments are the file's own bytes, as large as it is; only the tables that the headers describe
    // are bounded.
    std::uint64_t comments = 0;
    if (!demand || !check_comments(packets[1], comments) || !check_setup(packets[2], demand->memory) ||
        demand->memory > kVorbisMostMemory)
        return std::nullopt;
    demand->memory += comments;
    return demand;
}

}  // namespace quorvel

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/checksums.h"

namespace quorvel::test {

/// One file for `zip_of`: stored as it is unless `packed` holds its DEFLATE stream.
struct ZipFile {
    std::string name;
    std::string content;
    std::string packed = {};
    std::uint32_t declared_size = 0;  ///< Overrides the size of the content when not 0.
};

inline void put_le(std::string& out, std::uint64_t value, int bytes)
{
    // A byte at a time, since a field may be wider than any value has bits: the central
    // directory's ten bytes of zeros are one.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += static_cast<char>(value & 0xFF);
}

/// An archive of the files, in their order.
inline std::string zip_of(const std::vector<ZipFile>& files)
{
    std::string archive;
    std::string directory;
    for (const ZipFile& file : files) {
        const bool deflated = !file.packed.empty();
        const std::string& data = deflated ? file.packed : file.content;
        const std::uint64_t size = file.declared_size ? file.declared_size : file.content.size();
        const auto header = [&](std::string& out, bool central) {
            out += central ? "PK\x01\x02" : "PK\x03\x04";
            if (central)
                put_le(out, 20, 2);
            put_le(out, 20, 2);
            put_le(out, 0, 2);
            put_le(out, deflated ? 8 : 0, 2);
            put_le(out, 0, 4);
            put_le(out, crc32(file.content), 4);
            put_le(out, data.size(), 4);
            put_le(out, size, 4);
            put_le(out, file.name.size(), 2);
            put_le(out, 0, 2);
            if (central) {
                put_le(out, 0, 10);
                put_le(out, archive.size(), 4);
            }
            out += file.name;
        };
        header(directory, true);
        header(archive, false);
        archive += data;
    }
    const std::size_t directory_at = archive.size();
    archive += directory;
    // As archivers do, a count that does not fit its field is given in the larger record before the end.
    constexpr std::uint64_t kMostCounted = 0xFFFF;
    if (files.size() >= kMostCounted) {
        const std::size_t record_at = archive.size();
        archive += "PK\x06\x06";
        put_le(archive, 44, 8);
        put_le(archive, 45, 2);
        put_le(archive, 45, 2);
        put_le(archive, 0, 8);
        put_le(archive, files.size(), 8);
        put_le(archive, files.size(), 8);
        put_le(archive, directory.size(), 8);
        put_le(archive, directory_at, 8);
        archive += "PK\x06\x07";
        put_le(archive, 0, 4);
        put_le(archive, record_at, 8);
        put_le(archive, 1, 4);
    }
    archive += "PK\x05\x06";
    put_le(archive, 0, 4);
    put_le(archive, std::min(files.size(), kMostCounted), 2);
    put_le(archive, std::min(files.size(), kMostCounted), 2);
    put_le(archive, directory.size(), 4);
    put_le(archive, directory_at, 4);
    put_le(archive, 0, 2);
    return archive;
}

/// A DEFLATE stream, in one block of the fixed code, of `head`, then `period` over and over for `bytes` bytes
/// (cut where they run out), then `tail`. After the period's first copy the rest are repeats of 258 bytes at
/// its distance, so a few bytes stand for many. The period is at most 32768 bytes, the code's reach.
inline std::string deflated_repeats(std::string_view head, std::string_view period, std::size_t bytes,
                                    std::string_view tail)
{
    std::string out;
    std::uint32_t buffer = 0;
    int used = 0;
    const auto bits = [&](std::uint32_t value, int width) {
        buffer |= value << used;
        used += width;
        for (; used >= 8; used -= 8, buffer >>= 8)
            out += static_cast<char>(buffer & 0xFF);
    };
    // The fixed code's symbols are written from their top bit down, their extra bits from the bottom up.
    const auto code = [&](std::uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bits((value >> i) & 1, 1);
    };
    const auto literal = [&](unsigned char byte) {
        if (byte < 144)
            code(0x30 + byte, 8);
        else
            code(0x190 + byte - 144, 9);
    };
    const auto literals = [&](std::string_view text) {
        for (const char c : text)
            literal(static_cast<unsigned char>(c));
    };
    // A distance code c of 4 or more has c / 2 - 1 extra bits above its base.
    const auto distance = [&](std::uint32_t reach) {
        for (std::uint32_t c = 0;; ++c) {
            const int extra = c < 4 ? 0 : static_cast<int>(c / 2 - 1);
            const std::uint32_t base = c < 4 ? c + 1 : (1u << (extra + 1)) + 1 + (c & 1) * (1u << extra);
            if (reach < base + (1u << extra)) {
                code(c, 5);
                bits(reach - base, extra);
                return;
            }
        }
    };
    bits(1, 1);
    bits(1, 2);
    literals(head);
    const std::string_view first = period.substr(0, std::min(period.size(), bytes));
    literals(first);
    std::size_t done = first.size();
    for (; bytes - done >= 258; done += 258) {
        code(0xC5, 8);
        distance(static_cast<std::uint32_t>(period.size()));
    }
    for (; done < bytes; ++done)
        literal(static_cast<unsigned char>(period[done % period.size()]));
    literals(tail);
    code(0, 7);
    if (used > 0)
        out += static_cast<char>(buffer & 0xFF);
    return out;
}

/// `period` over and over for `bytes` bytes, as `deflated_repeats` packs it.
inline std::string repeated_text(std::string_view period, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() + period.size() <= bytes)
        text += period;
    text += period.substr(0, bytes - text.size());
    return text;
}

/// A DEFLATE stream of `count` zero bytes.
inline std::string deflated_zeros(std::size_t count)
{
    return deflated_repeats({}, std::string_view("\0", 1), count, {});
}

}  // namespace quorvel::test

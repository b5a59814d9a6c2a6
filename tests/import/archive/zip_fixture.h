#pragma once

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
    archive += "PK\x05\x06";
    put_le(archive, 0, 4);
    put_le(archive, files.size(), 2);
    put_le(archive, files.size(), 2);
    put_le(archive, directory.size(), 4);
    put_le(archive, directory_at, 4);
    put_le(archive, 0, 2);
    return archive;
}

/// A DEFLATE stream of `count` zero bytes in one block of the fixed code: a literal, then repeats of 258
/// bytes at distance 1. So a few bytes stand for many.
inline std::string deflated_zeros(std::size_t count)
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
    // The fixed code's symbols are written from their top bit down.
    const auto code = [&](std::uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bits((value >> i) & 1, 1);
    };
    bits(1, 1);
    bits(1, 2);
    code(0x30, 8);
    for (std::size_t left = count - 1; left >= 258; left -= 258) {
        code(0xC5, 8);
        code(0, 5);
    }
    std::size_t tail = (count - 1) % 258;
    for (; tail > 0; --tail)
        code(0x30, 8);
    code(0, 7);
    if (used > 0)
        out += static_cast<char>(buffer & 0xFF);
    return out;
}

}  // namespace quorvel::test

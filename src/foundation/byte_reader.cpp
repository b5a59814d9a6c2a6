/*
 * Puts numbers together from bytes, one shift by eight bits per byte, and holds the one reading
 * step that may fall short.
 */
#include "foundation/byte_reader.h"

namespace quorvel {

std::uint64_t read_little_endian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        value = value << 8 | static_cast<unsigned char>(*byte);
    return value;
}

std::uint64_t read_big_endian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (const char byte : bytes)
        value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

std::string_view ByteReader::take_at_most(std::uint64_t count)
{
    // `substr` stops at the end, so asking for 5 bytes of 3 returns those 3 and then fails.
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    require(taken.size() == count);
    return taken;
}

}  // namespace quorvel

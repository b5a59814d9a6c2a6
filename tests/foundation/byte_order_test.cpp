/*
 * Checks integer reads in both byte orders, and a little-endian reader that answers a read past
 * its end with zero and a flag.
 */
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/byte_order.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

TEST(ByteOrder, ReadsBothOrdersOfAnyWidth)
{
    // The sv suffix keeps the zero bytes inside a literal, which a plain C string would end at.
    const struct {
        std::string_view bytes;
        std::uint64_t little;
        std::uint64_t big;
    } cases[] = {
        {""sv, 0, 0},
        {"\xFF"sv, 0xFF, 0xFF},
        {"\x01\x02"sv, 0x0201, 0x0102},
        {"\x78\x56\x34\x12"sv, 0x12345678, 0x78563412},
        {"\x01\0\0\0\0\0\0\x80"sv, 0x8000000000000001, 0x0100000000000080},
    };
    for (const auto& [bytes, little, big] : cases) {
        EXPECT_EQ(read_little_endian(bytes), little) << bytes.size();
        EXPECT_EQ(read_big_endian(bytes), big) << bytes.size();
    }
}

TEST(ByteOrder, AReaderThatRunsShortGivesZeroAndSaysSo)
{
    LittleEndianReader reader("\x34\x12\x78\x56\x34\x12\xAB"sv);
    EXPECT_EQ(reader.take<std::uint16_t>(), 0x1234);
    EXPECT_EQ(reader.take<std::uint32_t>(), 0x12345678u);
    EXPECT_FALSE(reader.short_read());
    // One byte, 0xAB, is left where two are needed. The result is 0, not 0xAB, and the next
    // take_bytes no longer gives that byte.
    EXPECT_EQ(reader.take<std::uint16_t>(), 0);
    EXPECT_TRUE(reader.short_read());
    EXPECT_EQ(reader.take_bytes(1), "");

    LittleEndianReader bytes("abc"sv);
    EXPECT_EQ(bytes.take_bytes(2), "ab");
    // A short take_bytes still hands over what is left.
    EXPECT_EQ(bytes.take_bytes(5), "c");
    EXPECT_TRUE(bytes.short_read());
}

}  // namespace
}  // namespace quorvel

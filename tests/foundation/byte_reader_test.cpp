/*
 * Checks integer reads in both byte orders and a reader over a byte string whose first failed read
 * makes it fail for good. Callers can thus read several fields in a row and ask ok() once at the
 * end.
 */
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/byte_reader.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

TEST(ByteOrder, ReadsBothOrdersOfAnyWidth)
{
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

TEST(ByteReader, AFailureSticksAndEmptiesTheRest)
{
    ByteReader numbers("\x34\x12\x12\x34\x56\x78\xAB"sv);
    EXPECT_EQ(numbers.little_endian<std::uint16_t>(), 0x1234);
    EXPECT_EQ(numbers.big_endian<std::uint32_t>(), 0x12345678u);
    EXPECT_TRUE(numbers.ok());
    // Two bytes are asked for and one is left, so this read fails, and the byte() after it gives 0
    // instead of 0xAB.
    EXPECT_EQ(numbers.little_endian<std::uint16_t>(), 0);
    EXPECT_FALSE(numbers.ok());
    EXPECT_EQ(numbers.byte(), 0);

    ByteReader whole("abc"sv);
    EXPECT_EQ(whole.take(2), "ab");
    // take gives all or nothing, whereas take_at_most below hands over the remaining "c" and fails
    // too.
    EXPECT_EQ(whole.take(2), "");
    EXPECT_FALSE(whole.finished());

    ByteReader partial("abc"sv);
    EXPECT_EQ(partial.take_at_most(2), "ab");
    EXPECT_EQ(partial.take_at_most(2), "c");
    EXPECT_FALSE(partial.ok());
}

TEST(ByteReader, RefusesACountThatTheRestCannotHold)
{
    ByteReader reader("12345678"sv);
    // Four items of two bytes need exactly the 8 bytes there; five would need 10, so the count
    // becomes 0.
    EXPECT_EQ(reader.plausible_count(4, 2), 4u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.plausible_count(5, 2), 0u);
    EXPECT_FALSE(reader.ok());
}

}  // namespace
}  // namespace quorvel

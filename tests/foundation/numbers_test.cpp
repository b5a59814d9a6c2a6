/*
 * Pins how text becomes numbers and how numbers are narrowed, added and printed. The parse
 * functions demand that the whole text is a number, the leading ones skip blanks and stop where
 * the number ends, and the take ones also advance the view they are given. Values out of range
 * mostly go to the nearest limit, so callers need not handle overflow separately.
 */
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/numbers.h"

namespace quorvel {
namespace {

TEST(Numbers, IntegersSaturate)
{
    EXPECT_EQ(parse_int("+42"), 42);
    EXPECT_EQ(parse_int("-0"), 0);
    EXPECT_EQ(parse_int("-fF", 16), -255);
    EXPECT_EQ(parse_int("2147483648"), INT_MAX);
    EXPECT_EQ(parse_int("-99999999999999999999999"), INT_MIN);
    // The negative limit has no positive counterpart, so it and its neighbour are both tested.
    EXPECT_EQ(parse_int<std::int64_t>("-9223372036854775807"), INT64_MIN + 1);
    EXPECT_EQ(parse_int<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_int<std::uint64_t>("99999999999999999999999"), UINT64_MAX);
    EXPECT_EQ(parse_int<unsigned>("-1"), 0u);
}

TEST(Numbers, WholeTextReadersRefuseAnythingElse)
{
    for (std::string_view text :
         {"", "-", " 1", "1 ", "+-1", "1px", "0x10", ".", "1,5", "inf", "nan", "1e"}) {
        EXPECT_FALSE(parse_int(text)) << text;
        EXPECT_FALSE(parse_double(text)) << text;
    }
    // Plain digits allow no sign, and here 32768 is refused rather than lowered to the largest
    // 16-bit value.
    for (std::string_view text : {"", "-1", "+1", "1x", "32768"})
        EXPECT_FALSE(parse_digits<std::int16_t>(text)) << text;
    EXPECT_EQ(parse_digits<std::int16_t>("032767"), 32767);
}

TEST(Numbers, LeadingReadersStopWhereTheNumberDoes)
{
    EXPECT_EQ(leading_int(" \n-12px"), -12);
    EXPECT_EQ(leading_int("px"), 0);
    EXPECT_EQ(leading_float(" 1.5em"), 1.5f);

    // The view moves past "-.5e1", which is -5, and leaves "-x". The failed integer read must not
    // consume the minus sign.
    std::string_view text = "-.5e1-x";
    EXPECT_EQ(take_double(text), -5.0);
    EXPECT_FALSE(take_int(text));
    EXPECT_EQ(text, "-x");
}

TEST(Numbers, RealsStayFinite)
{
    // Overflow gives the largest finite value and underflow gives 0, so infinity does not reach
    // callers.
    EXPECT_EQ(parse_double("1e999"), DBL_MAX);
    EXPECT_EQ(parse_double("-" + std::string(400, '9')), -DBL_MAX);
    EXPECT_EQ(parse_double("1e-999"), 0.0);
    EXPECT_EQ(parse_double("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(parse_float("1e100"), FLT_MAX);
}

TEST(Numbers, ConversionsAndArithmeticSaturate)
{
    EXPECT_EQ(saturate<std::uint8_t>(-3), 0);
    EXPECT_EQ(saturate<int>(-2.9), -2);
    EXPECT_EQ(saturate<int>(-1e30f), INT_MIN);
    // Two to the power 63 is one more than the largest 64-bit integer, so a plain cast would be
    // undefined.
    EXPECT_EQ(saturate<std::int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(saturate<int>(std::nan("")), 0);
    EXPECT_EQ(saturating_add(INT_MIN, -1), INT_MIN);
    // The true result is one above INT_MAX.
    EXPECT_EQ(saturating_mul(INT_MIN, -1), INT_MAX);
    EXPECT_EQ(saturating_mul(INT_MAX, -2), INT_MIN);
}

TEST(Numbers, SizesAndCountsReadWell)
{
    EXPECT_EQ(format_byte_size(1023), "1023 B");
    // 1536 / 1024 = 1.5; below 1024 the count is printed whole.
    EXPECT_EQ(format_byte_size(1536), "1.5 KiB");
    EXPECT_EQ(format_byte_size(kMebibyte), "1.0 MiB");
    EXPECT_EQ(counted(0, "page"), "0 pages");
    EXPECT_EQ(counted(1, "reply", "replies"), "1 reply");
    EXPECT_EQ(counted(2, "reply", "replies"), "2 replies");
}

}  // namespace
}  // namespace quorvel

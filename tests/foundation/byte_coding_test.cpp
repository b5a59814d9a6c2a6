/*
 * Checks hex and Base64 in both directions, and sets a strict Base64 decoder against a tolerant
 * one.
 */
#include <gtest/gtest.h>

#include "foundation/byte_coding.h"

namespace quorvel {
namespace {

TEST(Hex, CodesWholePairsOnly)
{
    EXPECT_EQ(hex_encode("\x01\xAB"), "01ab");
    EXPECT_EQ(hex_decode("01aB"), "\x01\xAB");
    for (std::string_view text : {"a", "abc", "0g", " 1"})
        EXPECT_FALSE(hex_decode(text)) << text;
}

TEST(Base64, CodesEveryLengthInBothAlphabets)
{
    // The last row gives the groups 62, 63 and 60, so it reaches both characters in which the
    // alphabets differ.
    const struct {
        std::string_view bytes, standard, url_safe;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8=", "-_8"},
    };
    for (const auto& [bytes, standard, url_safe] : cases) {
        EXPECT_EQ(base64_encode(bytes), standard);
        EXPECT_EQ(base64url_encode(bytes), url_safe);
        EXPECT_EQ(base64_decode_strict(standard), bytes);
    }
}

TEST(Base64, OnlyTheMailReaderSkipsForeignCharacters)
{
    // Skipping the line break, the stray = and 0xFF leaves QUJD, which is ABC.
    EXPECT_EQ(base64_decode("QU\r\n=JD\xFF"), "ABC");
    // Strict reading also refuses absent padding and a trailing newline.
    for (std::string_view text : {"Zg", "Z===", "Zg=a", "Zg==Zg==", "-_8=", "Zm8\n"})
        EXPECT_FALSE(base64_decode_strict(text)) << text;
}

}  // namespace
}  // namespace quorvel

/*
 * Checks a Bech32 codec against fixed valid and invalid texts, on the padding bits after the last
 * byte, and on round trips of 1 to 70 bytes.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bech32.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxLength = 200;

TEST(Bech32, ReadsAndRewritesTheStandardsValidTexts)
{
    for (std::string_view text :
         {"a12uel5l", "A12UEL5L", "?1ezyfcl", "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw",
          "split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w",
          "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs"}) {
        const auto data = bech32_decode_bytes(text, kMaxLength);
        ASSERT_TRUE(data) << text;
        // The encoder writes lower case, so an upper-case input comes back lowered.
        EXPECT_EQ(bech32_encode_bytes(data->hrp, data->bytes), ascii_lower(text));
    }
}

TEST(Bech32, RefusesTheStandardsInvalidTextsAndBech32m)
{
    // An octal escape ends after three digits: "\1771" is byte 0x7F, then the separator 1. The
    // last text is valid Bech32m, whose checksum constant differs.
    for (std::string_view text : {" 1nwldj5", "\1771axkwrx", "pzry9x0s0muk", "1pzry9x0s0muk", "x1b4n0q5v",
                                  "li1dgmt3", "A1G7SGD8", "10a06t8", "a1qqqqqq", "A12uel5l", "a1lqfn3a"})
        EXPECT_FALSE(bech32_decode_bytes(text, kMaxLength)) << text;
}

TEST(Bech32, RefusesPaddingThatIsSetOrAWholeGroup)
{
    // Here l and u are 11111 11100: eight bits make 0xFF and two zero bits remain. With a (11101)
    // a padding bit is set; a lone q is five bits and no byte.
    EXPECT_EQ(bech32_decode_bytes("a1lu9cgf6y", kMaxLength).value().bytes, std::vector<std::uint8_t>{0xFF});
    EXPECT_FALSE(bech32_decode_bytes("a1lacwuu8k", kMaxLength));
    EXPECT_FALSE(bech32_decode_bytes("a1q3g6mn3", kMaxLength));
}

TEST(Bech32, CarriesAnyNumberOfBytesUpToTheCallersLimit)
{
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < 70) {
        bytes.push_back(static_cast<std::uint8_t>(0xFF - 37 * bytes.size()));
        const std::string text = bech32_encode_bytes("npub", bytes);
        EXPECT_EQ(bech32_decode_bytes(text, text.size()).value().bytes, bytes);
        EXPECT_FALSE(bech32_decode_bytes(text, text.size() - 1));
    }
}

}  // namespace
}  // namespace quorvel

/*
 * Checks HMAC-SHA-256, HKDF and ChaCha20 against fixed results, and the wiping functions against
 * the memory they clear. Inputs and results are mostly written in hex, so a mismatch prints
 * legibly. The HKDF test passes the key from its extract step on to expand, so an error in the
 * first step shows in both.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/byte_coding.h"
#include "foundation/chacha20.h"
#include "foundation/hmac.h"
#include "foundation/wipe.h"

// The expected values are the test vectors of RFC 4231, RFC 5869 and RFC 8439, each confirmed with
// OpenSSL's command line or Python's hmac module.

namespace quorvel {
namespace {

// A mistyped literal makes value() throw, which fails the test at once.
std::string bytes(std::string_view hex)
{
    return hex_decode(hex).value();
}

TEST(HmacSha256, AgreesWithTheStandardForShortLongAndBlockSizedKeys)
{
    struct Case {
        std::string key;
        std::string message;
        std::string_view code;
    };
    // SHA-256 works in blocks of 64 bytes. HMAC pads a shorter key with zeros, takes one of 64
    // bytes as it is and hashes a longer one first, so the three keys take each path.
    const Case cases[] = {
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(64, 'k'), "", "83026a325aaee70e36cfe607536aa1054104ad1077c36134810d4ccded1ccd3b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex_encode(hmac_sha256(c.key, c.message)), c.code) << c.message;
}

TEST(Hkdf, ExtractsAndExpandsAsTheStandardsFirstCase)
{
    // The salt comes first, then the key material.
    const std::string prk = hkdf_sha256_extract(bytes("000102030405060708090a0b0c"), std::string(22, '\x0b'));
    EXPECT_EQ(hex_encode(prk), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
    // 42 bytes take one whole 32-byte block and 10 bytes of a second.
    EXPECT_EQ(hex_encode(hkdf_sha256_expand(prk, bytes("f0f1f2f3f4f5f6f7f8f9"), 42)),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    // HKDF numbers its blocks in one byte, so 255 * 32 = 8160 bytes is the most it can give; one
    // more yields an empty string.
    EXPECT_EQ(hkdf_sha256_expand(prk, "", 255 * 32).size(), 255u * 32);
    EXPECT_EQ(hkdf_sha256_expand(prk, "", 255 * 32 + 1), "");
}

TEST(ChaCha20, EncryptsTheStandardsSunscreenTextAndBackAcrossAPartialBlock)
{
    const std::string key = bytes("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string nonce = bytes("000000000000004a00000000");
    const std::string plain =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
        "the future, sunscreen would be it.";
    std::string text = plain;
    chacha20_xor(key, nonce, 1, text);
    EXPECT_EQ(
        hex_encode(text),
        "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b357"
        "1639d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
        "5af90bbf74a35be6b40b8eedf2785e42874d");
    // Encryption is an XOR with the key stream, so the same key, nonce and counter undo it.
    chacha20_xor(key, nonce, 1, text);
    EXPECT_EQ(text, plain);

    // A key of 31 bytes leaves the text untouched.
    chacha20_xor(key.substr(1), nonce, 1, text);
    EXPECT_EQ(text, plain);
}

TEST(Wipe, ZeroesTheBytesAndKeepsTheStorage)
{
    std::string secret(100, 's');
    const char* storage = secret.data();
    wipe_bytes(secret);
    EXPECT_EQ(secret, std::string(100, '\0'));
    wipe_text(secret);
    EXPECT_TRUE(secret.empty());
    // An unchanged address shows that emptying the string did not release its buffer.
    EXPECT_EQ(secret.data(), storage);
    EXPECT_EQ(std::string_view(storage, 100), std::string(100, '\0'));
}

}  // namespace
}  // namespace quorvel

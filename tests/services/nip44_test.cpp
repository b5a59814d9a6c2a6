/*
 * Checks NIP-44 payloads in both directions: padded lengths, encryption, decryption and the error
 * text for bad payloads. A fixed nonce makes encryption repeatable, so results can be compared as
 * text or, when long, by their SHA-256 hash. To reach the checks that come after the MAC,
 * authenticated_payload() builds payloads from the HKDF, ChaCha20 and HMAC primitives, so its
 * layout has to stay in step with the decoder's.
 */
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/byte_coding.h"
#include "foundation/chacha20.h"
#include "foundation/hmac.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "services/nostr/nip44.h"

// The first payload is a published NIP-44 test vector. The others were made by a separate script from
// Python's hmac and hashlib modules and the ChaCha20 of OpenSSL's command line.

namespace quorvel {
namespace {

constexpr std::string_view kKey = "c41c775356fd92eadc63ff5a0dc1da211b268cbea22316767095b2871ea1412d";
constexpr std::string_view kNonce = "0000000000000000000000000000000000000000000000000000000000000001";
constexpr std::string_view kPublished = "AgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABee0G5VSK0/"
                                        "9YypIObAtDKfYEAjD35uVkHyB0F4DwrcNaCXlCWZKaArsGrY6M9wnu"
                                        "TMxWfp1RTN9Xga8no+kF5Vsb";

TEST(Nip44, PadsAsTheStandardSays)
{
    // Lengths round up to a chunk: 32 up to 256 bytes, then an eighth of the next power of two.
    // For 257 that power is 512 and the chunk 64, so five chunks give 320; for 513 the chunk is
    // 128 and the result 640.
    const unsigned cases[][2] = {{0, 32},    {1, 32},    {32, 32},     {33, 64},     {64, 64},
                                 {65, 96},   {100, 128}, {200, 224},   {256, 256},   {257, 320},
                                 {383, 384}, {513, 640}, {1000, 1024}, {1025, 1280}, {65535, 65536}};
    for (const auto& [length, padded] : cases)
        EXPECT_EQ(nostr_nip44_padded_len(length), padded) << length;
}

TEST(Nip44, EncryptsAndDecryptsAsTheStandardAndAnIndependentScript)
{
    EXPECT_EQ(nostr_nip44_encrypt(kKey, "a", kNonce), kPublished);
    // Hex keys are taken in either case and lead to the same payload.
    EXPECT_EQ(nostr_nip44_encrypt(ascii_upper(kKey), "a", kNonce), kPublished);
    EXPECT_EQ(nostr_nip44_decrypt(ascii_upper(kKey), kPublished), "a");

    const std::string_view key = "a1a3d60f3470a8612633924e91febf96dc5366ce130f658b1f0fc652c20b3b54";
    const std::string_view nonce = "e1e6f880560d6d149ed83dcc7e5861ee62a5ee051f7fde9975fe5d25d2a02d72";
    // The last character takes two bytes in UTF-8, so the plaintext is 301 bytes long; lengths
    // count bytes, not characters.
    const std::string plain = std::string(299, 'x') + "\xc3\xa9";
    const std::string payload = nostr_nip44_encrypt(key, plain, nonce);
    EXPECT_EQ(sha256_hex(payload), "5e80014af2a243967b86b2434d96a863f146f3ac767afb9147daf287d0de6e88")
        << payload;
    EXPECT_EQ(nostr_nip44_decrypt(key, payload), plain);

    // 65535 is the largest length that the two-byte prefix can hold. Version 1, nonce 32, prefix
    // 2, padded text 65536 and MAC 32 make 65603 bytes, which base64 turns into 87472 characters.
    const std::string longest = nostr_nip44_encrypt(kKey, std::string(65535, 'z'), kNonce);
    EXPECT_EQ(longest.size(), 87472u);
    EXPECT_EQ(sha256_hex(longest), "069d1d19da71b9cf0d46e880049a449e23e26d18f9e1dada8cb05d7573caeab4");
    EXPECT_EQ(nostr_nip44_decrypt(kKey, longest), std::string(65535, 'z'));
}

TEST(Nip44, EncryptsNothingWithoutAUsablePlaintextKeyOrNonce)
{
    EXPECT_EQ(nostr_nip44_encrypt(kKey, "", kNonce), "");
    // One byte more than the prefix can express gives an empty result rather than a shortened
    // message.
    EXPECT_EQ(nostr_nip44_encrypt(kKey, std::string(65536, 'z'), kNonce), "");
    for (std::string_view nonce :
         {std::string_view(), kNonce.substr(1), std::string_view(std::string(kNonce) + "0")})
        EXPECT_EQ(nostr_nip44_encrypt(kKey, "a", nonce), "") << nonce;
    EXPECT_EQ(nostr_nip44_encrypt(kKey.substr(1), "a", kNonce), "");
}

TEST(Nip44, SharesNoConversationKeyWithoutACurveBackend)
{
    // Both arguments have 64 digits in the first call, and the result is still empty; in the
    // second call one argument is a digit short.
    EXPECT_EQ(nostr_nip44_conversation_key(std::string(63, '1') + "2", std::string(64, 'a')), "");
    EXPECT_EQ(nostr_nip44_conversation_key(std::string(64, '1'), std::string(63, 'a')), "");
}

/// A payload whose MAC holds over a padded buffer of our choosing.
std::string authenticated_payload(std::string padded)
{
    const std::string key = hex_decode(kKey).value();
    const std::string nonce = hex_decode(kNonce).value();
    // The 76 bytes are cut into a 32-byte cipher key, a 12-byte cipher nonce and a 32-byte MAC
    // key.
    const std::string keys = hkdf_sha256_expand(key, nonce, 76);
    // The padded buffer is encrypted in place; it was passed by value, so the caller's copy stays
    // as it was.
    chacha20_xor(keys.substr(0, 32), keys.substr(32, 12), 0, padded);
    const std::string body = nonce + padded;
    // The MAC covers the nonce and the ciphertext but not the version byte in front.
    return base64_encode("\x02" + body + hmac_sha256(keys.substr(44), body));
}

TEST(Nip44, RefusesPayloadsInTheOrderOfItsChecks)
{
    std::string tampered = base64_decode(kPublished);
    // Byte 0 is the version and bytes 1 to 32 the nonce, so byte 40 lies in the ciphertext.
    tampered[40] ^= 1;
    std::string wrong_mac = base64_decode(kPublished);
    wrong_mac.back() ^= 1;
    std::string version_one = base64_decode(kPublished);
    version_one[0] = 1;
    // Two prefix bytes and 32 of text, all zero, declare a plaintext of length 0, which is refused
    // although the MAC holds.
    std::string unpadded(34, '\0');
    std::string too_long(66, '\0');
    // The prefix is big-endian, so this declares length 1, which pads to 32 bytes, while 64 follow
    // the prefix.
    too_long[1] = 1;

    struct Case {
        std::string key;
        std::string payload;
        std::string_view error;
    };
    const std::string key(kKey);
    // Each payload fails at the check it names after passing the earlier ones, so moving a check
    // in the decoder changes the reported text. The text must have 132 to 87472 characters: 128
    // letters and "AA==" make 132 and pass, but decode to 97 bytes, under the minimum of 99.
    const Case cases[] = {
        {key, "", "unknown encryption version"},
        {key, "#" + std::string(kPublished.substr(1)), "unknown encryption version"},
        {key, std::string(kPublished.substr(0, 131)), "invalid payload size"},
        {key, std::string(87473, 'A'), "invalid payload size"},
        {key, std::string(kPublished.substr(0, 60)) + "=" + std::string(kPublished.substr(61)),
         "invalid base64"},
        {key, std::string(kPublished.substr(0, 130)) + "=A", "invalid base64"},
        {key, std::string(kPublished.substr(0, 131)) + std::string(1, '\0'), "invalid base64"},
        {key, std::string(128, 'A') + "AA==", "invalid data size"},
        {key, base64_encode(version_one), "unknown encryption version"},
        {key.substr(1), std::string(kPublished), "invalid conversation key"},
        {key, base64_encode(tampered), "invalid MAC"},
        {key, base64_encode(wrong_mac), "invalid MAC"},
        {key, authenticated_payload(unpadded), "invalid padding"},
        {key, authenticated_payload(too_long), "invalid padding"},
    };
    for (const Case& c : cases) {
        // The old text shows that a failure replaces whatever the caller's string held.
        std::string error = "stale";
        EXPECT_FALSE(nostr_nip44_decrypt(c.key, c.payload, &error)) << c.error;
        EXPECT_EQ(error, c.error) << c.payload.substr(0, 40);
        // The error pointer may be null, and the refusal is the same.
        EXPECT_FALSE(nostr_nip44_decrypt(c.key, c.payload, nullptr));
    }
}

}  // namespace
}  // namespace quorvel

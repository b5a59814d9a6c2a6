/*
 * Covers the text forms of Nostr secret keys: the plain nsec, the password-protected ncryptsec,
 * and the wiping of a secret from memory. Reading and writing an nsec works without elliptic-curve
 * support, but signing, key generation and ncryptsec encryption need a backend. Most tests run
 * without one and pin down the empty results and error texts. The last test installs a fake
 * backend for its own scope and goes through encryption and decryption.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bech32.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "services/nostr/secret_keys.h"
#include "support/fake_nostr.h"

namespace quorvel {
namespace {

// The pair given as an example by NIP-19.
constexpr std::string_view kSecret = "67d3c9d11118bf9c15eb5a18290db7239a217fd28552cd2de8a8a0332cdef733";
constexpr std::string_view kNsec = "nsec1vl029mgpspedva04g90vltkh6fvh240zqtv9k0t9af8935ke9laqsnlfe5";

// Gives a correctly encoded key with a valid checksum, so that only its length or version can be
// the cause of a refusal. The size must be at least 1, as the first byte holds the version.
std::string encrypted_key(std::size_t size, std::uint8_t version)
{
    std::vector<std::uint8_t> bytes(size, 7);
    bytes[0] = version;
    return bech32_encode_bytes("ncryptsec", bytes);
}

TEST(SecretKeys, WriteAndReadTheNsecOfTheStandard)
{
    EXPECT_EQ(nostr_nsec(kSecret), kNsec);
    EXPECT_EQ(nostr_nsec(ascii_upper(kSecret)), kNsec);
    // These have 63 digits, 65 digits, and the right length with a letter that is not hexadecimal.
    for (const std::string& bad :
         {std::string(kSecret.substr(1)), std::string(kSecret) + "0", std::string(kSecret.substr(1)) + "g"})
        EXPECT_EQ(nostr_nsec(bad), "") << bad;

    for (const std::string& text : {std::string(kNsec), concat({"\tnostr:", kNsec, "\n"}),
                                    concat({" NOSTR:", kNsec, " \r\n"}), ascii_upper(kNsec)})
        EXPECT_EQ(nostr_decode_nsec(text), kSecret) << text;
}

TEST(SecretKeys, DecodeNoOtherTextAsAnNsec)
{
    std::string damaged(kNsec);
    // Changing the last character breaks the bech32 checksum.
    damaged.back() = 'q';
    const std::vector<std::uint8_t> short_key(31, 1);
    const std::vector<std::uint8_t> long_key(33, 1);
    // The 31, 33 and 120 byte keys have valid checksums, so the length itself must be checked. A
    // leading line break is refused although a leading tab or space is accepted, and "nostr:" may
    // be all small or all capital letters but not mixed.
    for (const std::string& text :
         {std::string("npub10elfcs4fr0l0r8af98jlmgdh9c8tcxjvz9qkw038js35mp4dma8qzvjptg"), damaged,
          bech32_encode_bytes("nsec", short_key), bech32_encode_bytes("nsec", long_key),
          bech32_encode_bytes("nsec", std::vector<std::uint8_t>(120, 1)), "\n" + std::string(kNsec),
          "Nostr:" + std::string(kNsec)})
        EXPECT_FALSE(nostr_decode_nsec(text)) << text;
}

TEST(SecretKeys, RecogniseAnNcryptsecByItsPrefixAlone)
{
    // One character after the 1 is enough, and nothing is decoded. A true result therefore doesn't
    // mean that the key can be opened.
    for (std::string_view text : {"ncryptsec1x", "NCRYPTSEC1X", " nostr:ncryptsec1x"})
        EXPECT_TRUE(is_ncryptsec(text)) << text;
    for (std::string_view text : {"ncryptsec1", "Ncryptsec1x", "\nncryptsec1x", "nsec1x"})
        EXPECT_FALSE(is_ncryptsec(text)) << text;
}

TEST(SecretKeys, SayWhyAnNcryptsecCannotBeOpened)
{
    // The order of the checks shows in the errors: first the encoding, then size and version
    // together, and the backend last. 90 bytes with version 2 and 91 bytes with version 1 fail
    // alike.
    const std::pair<std::string, std::string_view> cases[] = {
        {std::string(kNsec), "not an ncryptsec1… key"},
        {"ncryptsec1qqqq", "not an ncryptsec1… key"},
        {encrypted_key(90, 2), "unknown ncryptsec version"},
        {encrypted_key(91, 1), "unknown ncryptsec version"},
        {encrypted_key(91, 2), "this build cannot decrypt keys (no secp256k1 crypto backend)"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(nostr_ncryptsec_decrypt(text, "password", &error));
        EXPECT_EQ(error, reason) << text;
    }
    EXPECT_FALSE(nostr_ncryptsec_decrypt(encrypted_key(91, 2), "", nullptr));
}

TEST(SecretKeys, HaveNoCurveBackendHere)
{
    // Without a backend each call reports failure through an empty value, so callers have to test
    // for it.
    EXPECT_FALSE(nostr_signing_available());
    EXPECT_EQ(nostr_generate_secret(), "");
    EXPECT_EQ(nostr_pubkey_of(kSecret), "");
    EXPECT_EQ(nostr_sign_bip340(kSecret, kSecret, ""), "");
    EXPECT_EQ(nostr_ncryptsec_encrypt(kSecret, "password", 16, 2), "");
}

TEST(SecretKeys, WipeEveryByteAndEmptyTheText)
{
    std::string empty;
    nostr_wipe(empty);
    EXPECT_TRUE(empty.empty());

    std::string secret(200, 'k');
    // Taken before the wipe, because the string is empty afterwards. The check relies on the wipe
    // overwriting the buffer in place and keeping it.
    const char* storage = secret.data();
    nostr_wipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string_view(storage, 200), std::string(200, '\0'));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(SecretKeys, EncryptAndOpenThroughACurveBackend)
{
    // Has to be created before the first call and stay alive to the end, since the calls below
    // depend on the backend it provides.
    const test::ScopedFakeNostr fake;
    EXPECT_TRUE(nostr_signing_available());
    const std::string secret = nostr_generate_secret();
    EXPECT_TRUE(is_hex64(secret));
    EXPECT_NE(nostr_generate_secret(), secret);

    // The secret goes in with capital letters and must come back in small ones, so it is
    // normalised before encryption.
    const std::string encrypted = nostr_ncryptsec_encrypt(ascii_upper(kSecret), "password", 16, 2);
    EXPECT_TRUE(is_ncryptsec(encrypted));
    EXPECT_EQ(nostr_ncryptsec_decrypt(encrypted, "password"), kSecret);
    std::string error;
    EXPECT_FALSE(nostr_ncryptsec_decrypt(encrypted, "wrong", &error));
    EXPECT_EQ(error, "the password does not open this key");
    // The secret's length is still checked when a backend is present.
    EXPECT_EQ(nostr_ncryptsec_encrypt(kSecret.substr(1), "password", 16, 2), "");
    EXPECT_EQ(nostr_pubkey_of(kSecret), test::fake_public_key(kSecret));
}

}  // namespace
}  // namespace quorvel

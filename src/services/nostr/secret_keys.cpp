/*
 * Converts Nostr secret keys between hexadecimal digits and their bech32 forms, and passes the
 * cryptographic work to the functions that nostr_curve() offers. Each of those is tested before it
 * is called, so a missing one leads to an empty result or a reason, not a crash. Decoding goes
 * through DecodedKey, which strips the scheme and wipes the decoded bytes at the end of its scope.
 */
#include "services/nostr/secret_keys.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/bech32.h"
#include "foundation/byte_coding.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/wipe.h"
#include "services/nostr/curve_backend.h"

namespace quorvel {
namespace {

constexpr std::size_t kSecretSize = 32;
constexpr std::size_t kLongestKeyText = 200;
constexpr std::size_t kEncryptedKeySize = 91;
constexpr std::uint8_t kEncryptedKeyVersion = 2;

/// Leading blanks, trailing blanks and line ends, and a "nostr:" in one of its two spellings go.
std::string_view strip_scheme(std::string_view text)
{
    text = trimmed_left(text, kBlanks);
    text = trimmed_right(text, kXmlSpaces);
    // Seven bytes leave at least one behind the six of the scheme, so a bare "nostr:" stays as it
    // is. A mixed spelling such as "Nostr:" is not removed.
    if (text.size() >= 7 && (text.starts_with("nostr:") || text.starts_with("NOSTR:")))
        text.remove_prefix(6);
    return text;
}

/// A decoded bech32 text whose bytes are wiped when it goes.
struct DecodedKey {
    std::optional<Bech32Data> data;

    explicit DecodedKey(std::string_view text)
        : data(bech32_decode_bytes(strip_scheme(text), kLongestKeyText))
    {
    }
    // Copying is ruled out so that the destructor wipes the only buffer this type hands around.
    DecodedKey(const DecodedKey&) = delete;
    DecodedKey& operator=(const DecodedKey&) = delete;
    ~DecodedKey()
    {
        if (data)
            wipe_bytes(data->bytes.data(), data->bytes.size());
    }

    // True also means that `data` is set; callers rely on this when they dereference it right
    // after.
    bool is(std::string_view hrp) const { return data && data->hrp == hrp; }
};

}  // namespace

std::string nostr_nsec(std::string_view secret_key)
{
    if (!is_hex64(secret_key))
        return {};
    std::string bytes = hex_decode(secret_key).value_or("");
    // Declared after `bytes`, so it goes first, while the string still exists, and only once the
    // return value has been made from it.
    const WipedOnExit wiped(bytes);
    return bech32_encode_bytes("nsec",
                               std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> nostr_decode_nsec(std::string_view text)
{
    const DecodedKey key(text);
    if (!key.is("nsec") || key.data->bytes.size() != kSecretSize)
        return std::nullopt;
    // A view into `key`, so the digits must be made before `key` leaves scope and wipes what it
    // points to.
    const std::span bytes = key.data->bytes;
    return hex_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool is_ncryptsec(std::string_view text)
{
    text = strip_scheme(text);
    // Ten bytes of prefix and at least one more. Bech32 text is all lower or all upper case, hence
    // two spellings and no mixed one.
    return text.size() >= 11 && (text.starts_with("ncryptsec1") || text.starts_with("NCRYPTSEC1"));
}

// `reason` starts out as the missing backend and is replaced by whichever check fails. The form is
// tested first, so a malformed key is reported as malformed even where nothing can be decrypted.
std::optional<std::string> nostr_ncryptsec_decrypt(std::string_view text, std::string_view password,
                                                   std::string* error)
{
    const DecodedKey key(text);
    const auto& decrypt = nostr_curve().decrypt_key;
    std::optional<std::string> secret;
    const char* reason = "this build cannot decrypt keys (no secp256k1 crypto backend)";
    if (!key.is("ncryptsec")) {
        reason = "not an ncryptsec1… key";
    } else if (key.data->bytes.size() != kEncryptedKeySize ||
               key.data->bytes.front() != kEncryptedKeyVersion) {
        reason = "unknown ncryptsec version";
    } else if (decrypt) {
        const std::span bytes = key.data->bytes;
        secret =
            decrypt(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), password);
        // Set whatever the call returned, but read only if no usable key came out of it.
        reason = "the password does not open this key";
    }
    if (secret && is_hex64(*secret))
        return ascii_lower(*secret);
    // An answer that is not 64 hexadecimal digits counts as a failure and is wiped before it is
    // given up.
    if (secret)
        nostr_wipe(*secret);
    if (error)
        *error = reason;
    return std::nullopt;
}

std::string nostr_ncryptsec_encrypt(std::string_view secret_key, std::string_view password, int log_n,
                                    int key_security)
{
    const auto& encrypt = nostr_curve().encrypt_key;
    if (!encrypt || !is_hex64(secret_key))
        return {};
    const std::string bytes = encrypt(secret_key, password, log_n, key_security);
    // An answer of another size, such as an empty one, is not encoded: nostr_ncryptsec_decrypt
    // would refuse the result.
    if (bytes.size() != kEncryptedKeySize)
        return {};
    return bech32_encode_bytes("ncryptsec",
                               std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool nostr_signing_available()
{
    return nostr_curve().public_key && nostr_curve().sign;
}

// Needs public_key as well as random_bytes. Without it nostr_pubkey_of answers nothing, the new
// secret is wiped and emptied, and the caller gets the same empty text as for a failed draw.
std::string nostr_generate_secret()
{
    if (!nostr_curve().random_bytes)
        return {};
    std::string bytes = nostr_curve().random_bytes();
    const WipedOnExit wiped(bytes);
    if (bytes.size() != kSecretSize)
        return {};
    std::string secret = hex_encode(bytes);
    // Not every 32 bytes make a key of the curve; one that gives no public key is of no use.
    if (nostr_pubkey_of(secret).empty())
        nostr_wipe(secret);
    return secret;
}

std::string nostr_pubkey_of(std::string_view secret_key)
{
    const auto& derive = nostr_curve().public_key;
    return derive && is_hex64(secret_key) ? derive(secret_key) : std::string();
}

std::string nostr_sign_bip340(std::string_view secret_key, std::string_view message, std::string_view)
{
    const auto& sign = nostr_curve().sign;
    return sign ? sign(secret_key, message) : std::string();
}

void nostr_wipe(std::string& text)
{
    wipe_text(text);
}

}  // namespace quorvel

/*
 * Encrypts and decrypts NIP-44 version 2 payloads. The curve backend turns a secret key and a
 * peer's public key into a shared coordinate, from which the conversation key is extracted; that
 * key and a nonce then expand into the cipher and MAC keys of one message. A payload is the
 * version byte, the nonce, the encrypted length and padded text, and the MAC, all in base64. Given
 * a conversation key, decryption needs no backend, and encryption needs one only when the nonce is
 * empty.
 */
#include "services/nostr/nip44.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/byte_coding.h"
#include "foundation/byte_reader.h"
#include "foundation/chacha20.h"
#include "foundation/failure.h"
#include "foundation/hmac.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/sha256.h"
#include "foundation/wipe.h"
#include "services/nostr/curve_backend.h"

namespace quorvel {
namespace {

constexpr char kVersion = 2;
constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kMacSize = 32;
constexpr std::size_t kLengthPrefix = 2;
// The largest length that the two-byte prefix can hold.
constexpr std::size_t kLongestPlaintext = 65535;
// The limits follow from the layout. The shortest payload is 1 + 32 + 2 + 32 + 32 = 99 bytes, or
// 132 base64 characters; the longest is 1 + 32 + 2 + 65536 + 32 = 65603 bytes, or 87472
// characters.
constexpr std::size_t kShortestPayloadText = 132;
constexpr std::size_t kLongestPayloadText = 87472;
constexpr std::size_t kShortestPayload = 99;
constexpr std::size_t kLongestPayload = 65603;
constexpr std::string_view kSalt = "nip44-v2";

/// A secret decoded from its digits, wiped when it goes.
class SecretBytes {
public:
    explicit SecretBytes(std::string_view hex)
    {
        // Anything but 64 hexadecimal digits leaves the bytes empty, which the bool conversion
        // reports; callers must test it before using the key.
        if (is_hex64(hex))
            bytes_ = hex_decode(hex).value_or("");
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { wipe_text(bytes_); }

    explicit operator bool() const { return !bytes_.empty(); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

/// The keys of one message, drawn from the conversation key and its nonce.
struct Nip44Keys {
    std::string cipher_key;
    std::string cipher_nonce;
    std::string mac_key;

    // Cuts the stream in a fixed order: cipher key, cipher nonce, and all that remains as the MAC
    // key. Both sides must cut it alike.
    explicit Nip44Keys(std::string_view stream)
        : cipher_key(stream.substr(0, kChaCha20KeySize)),
          cipher_nonce(stream.substr(kChaCha20KeySize, kChaCha20NonceSize)),
          mac_key(stream.substr(kChaCha20KeySize + kChaCha20NonceSize))
    {
    }
    Nip44Keys(const Nip44Keys&) = delete;
    Nip44Keys& operator=(const Nip44Keys&) = delete;
    ~Nip44Keys()
    {
        for (std::string* key : {&cipher_key, &cipher_nonce, &mac_key})
            wipe_text(*key);
    }
};

Nip44Keys nip44_message_keys(const SecretBytes& conversation_key, std::string_view nonce)
{
    std::string stream = hkdf_sha256_expand(conversation_key.bytes(), nonce,
                                            kChaCha20KeySize + kChaCha20NonceSize + kSha256Size);
    const WipedOnExit wiped(stream);
    // The keys cannot be copied, and this returned temporary is built directly in the caller's
    // variable, so no second set is left behind.
    return Nip44Keys(stream);
}

/// The X coordinate of the point that the secret key makes of the peer's key; none without a backend.
std::string shared_x_coordinate(std::string_view secret_key, std::string_view peer)
{
    const auto& shared = nostr_curve().shared_x;
    return shared ? shared(secret_key, peer) : std::string();
}

/// The nonce's bytes; an empty nonce asks for fresh random ones, which only a backend can give.
std::optional<std::string> nonce_bytes(std::string_view hex)
{
    if (hex.empty() && nostr_curve().random_bytes) {
        std::string random = nostr_curve().random_bytes();
        return random.size() == kNonceSize ? std::optional(std::move(random)) : std::nullopt;
    }
    return is_hex64(hex) ? hex_decode(hex) : std::nullopt;
}

/// Compares every byte, so that the time taken tells nothing of where two codes differ.
bool same_code(std::string_view a, std::string_view b)
{
    // Both codes must hold at least kMacSize bytes, as the lengths are not checked here. A
    // differing bit stays set in `difference` to the end, and there is no early exit.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < kMacSize; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

// Rounds a length up so that the ciphertext shows only a coarse size. Up to 32 gives 32. For 100
// the next power of two is 128 and the chunk 32, giving 128; for 257 the power is 512 and the
// chunk 64, giving 320; for 65535 the chunk is 8192, giving 65536.
unsigned nostr_nip44_padded_len(unsigned unpadded)
{
    constexpr unsigned kSmallest = 32;
    if (unpadded <= kSmallest)
        return kSmallest;
    unsigned power = 1;
    while (power < unpadded)
        power *= 2;
    const unsigned chunk = power <= 256 ? 32 : power / 8;
    return chunk * ((unpadded - 1) / chunk + 1);
}

std::string nostr_nip44_conversation_key(std::string_view secret_key, std::string_view peer_public_key)
{
    if (!is_hex64(peer_public_key))
        return {};
    std::string shared = shared_x_coordinate(secret_key, peer_public_key);
    // An empty answer, as without a backend, ends here along with any other wrong size.
    if (shared.size() != kSha256Size) {
        wipe_bytes(shared);
        return {};
    }
    // Both people reach the same key, because the shared coordinate is the same from either side.
    std::string key = hkdf_sha256_extract(kSalt, shared);
    std::string hex = hex_encode(key);
    wipe_bytes(shared);
    wipe_bytes(key);
    return hex;
}

std::string nostr_nip44_encrypt(std::string_view conversation_key, std::string_view plaintext,
                                std::string_view nonce_hex)
{
    // Empty text is refused because decryption rejects a length of zero.
    if (plaintext.empty() || plaintext.size() > kLongestPlaintext)
        return {};
    const SecretBytes key(conversation_key);
    const std::optional<std::string> nonce = nonce_bytes(nonce_hex);
    if (!key || !nonce)
        return {};
    const Nip44Keys keys = nip44_message_keys(key, *nonce);

    const auto length = static_cast<unsigned>(plaintext.size());
    std::string payload(1, kVersion);
    payload += *nonce;
    const std::size_t cipher_at = payload.size();
    // The zero fill serves as the padding, and the last 32 bytes keep room for the MAC.
    payload.resize(cipher_at + kLengthPrefix + nostr_nip44_padded_len(length) + kMacSize, '\0');
    // The length goes in high byte first: 300 becomes 1 and 44.
    payload[cipher_at] = static_cast<char>(length >> 8);
    payload[cipher_at + 1] = static_cast<char>(length & 0xFF);
    plaintext.copy(payload.data() + cipher_at + kLengthPrefix, plaintext.size());
    // The cipher runs in place over prefix, text and padding, leaving out the nonce before them
    // and the MAC after them.
    const std::span<char> cipher(payload.data() + cipher_at, payload.size() - cipher_at - kMacSize);
    chacha20_xor(keys.cipher_key, keys.cipher_nonce, 0, cipher);

    // The MAC covers the nonce and the ciphertext but not the version byte, so it can be computed
    // only after the cipher has run.
    const std::string_view authenticated(payload.data() + 1, kNonceSize + cipher.size());
    payload.replace(payload.size() - kMacSize, kMacSize, hmac_sha256(keys.mac_key, authenticated));
    return base64_encode(payload);
}

std::optional<std::string> nostr_nip44_decrypt(std::string_view conversation_key, std::string_view text,
                                               std::string* error)
{
    // In NIP-44 a leading '#' marks an encoding other than this one; it is not a base64 character.
    if (text.empty() || text.front() == '#')
        return fail_with_nothing(error, "unknown encryption version");
    // Bounding the text first limits how much is decoded.
    if (text.size() < kShortestPayloadText || text.size() > kLongestPayloadText)
        return fail_with_nothing(error, "invalid payload size");
    const std::optional<std::string> payload = base64_decode_strict(text);
    if (!payload)
        return fail_with_nothing(error, "invalid base64");
    // The text limits do not settle the byte count: 132 characters with two padding signs decode
    // to 97 bytes, and 87472 without any to 65604.
    if (payload->size() < kShortestPayload || payload->size() > kLongestPayload)
        return fail_with_nothing(error, "invalid data size");
    if (payload->front() != kVersion)
        return fail_with_nothing(error, "unknown encryption version");
    const SecretBytes key(conversation_key);
    if (!key)
        return fail_with_nothing(error, "invalid conversation key");

    // At least 99 bytes are certain by now, so none of the slices below can run out of range.
    const std::string_view all = *payload;
    const std::string_view nonce = all.substr(1, kNonceSize);
    const std::string_view authenticated = all.substr(1, all.size() - 1 - kMacSize);
    const Nip44Keys keys = nip44_message_keys(key, nonce);
    // The MAC is checked before decryption, so altered data is refused without its contents being
    // looked at.
    if (!same_code(hmac_sha256(keys.mac_key, authenticated), all.substr(all.size() - kMacSize)))
        return fail_with_nothing(error, "invalid MAC");

    std::string padded(authenticated.substr(kNonceSize));
    // ChaCha20 is an exclusive or with a key stream, so the same call that encrypts also decrypts.
    chacha20_xor(keys.cipher_key, keys.cipher_nonce, 0, padded);
    const auto length =
        static_cast<unsigned>(read_big_endian(std::string_view(padded).substr(0, kLengthPrefix)));
    // The stated length must account for the whole buffer: 5 requires 2 + 32 = 34 bytes. This also
    // ensures that the text lies within it.
    if (length == 0 || kLengthPrefix + nostr_nip44_padded_len(length) != padded.size()) {
        wipe_bytes(padded);
        return fail_with_nothing(error, "invalid padding");
    }
    std::string plaintext = padded.substr(kLengthPrefix, length);
    wipe_bytes(padded);
    return plaintext;
}

}  // namespace quorvel

/*
 * Computes HMAC codes and builds both HKDF steps on them. The key becomes one block, which is
 * combined with two different pads: the inner hash covers the message, and the outer one covers
 * the inner digest. Buffers are reserved at full size before key material enters them, because a
 * string that grows would leave an unwiped copy in its old memory.
 */
#include "foundation/hmac.h"

#include <algorithm>

#include "foundation/sha256.h"
#include "foundation/wipe.h"

namespace quorvel {
namespace {

constexpr char kInnerPad = 0x36;
constexpr char kOuterPad = 0x5c;
constexpr std::size_t kMostExpandBlocks = 255;

/// The key as one block: hashed when it is longer, padded with zeros when shorter.
std::string key_block(std::string_view key)
{
    std::string block;
    block.reserve(kSha256BlockSize);
    if (key.size() > kSha256BlockSize) {
        std::string digest = sha256(key);
        // Copied rather than moved, which keeps the reserved block, so the padding below doesn't
        // reallocate.
        block = digest;
        wipe_bytes(digest);
    } else {
        block.assign(key);
    }
    block.resize(kSha256BlockSize, '\0');
    return block;
}

// `room` is what the caller will append, so that appending doesn't reallocate.
std::string padded(const std::string& block, char pad, std::size_t room)
{
    std::string input;
    input.reserve(block.size() + room);
    for (const char byte : block)
        input += static_cast<char>(byte ^ pad);
    return input;
}

}  // namespace

std::string hmac_sha256(std::string_view key, std::string_view message)
{
    std::string block = key_block(key);
    std::string inner = padded(block, kInnerPad, message.size());
    inner.append(message);
    std::string inner_digest = sha256(inner);
    std::string outer = padded(block, kOuterPad, inner_digest.size());
    outer.append(inner_digest);
    std::string code = sha256(outer);
    for (std::string* secret : {&block, &inner, &inner_digest, &outer})
        wipe_bytes(*secret);
    return code;
}

std::string hkdf_sha256_extract(std::string_view salt, std::string_view input_key)
{
    // The salt takes the place of the key, and the input key that of the message.
    return hmac_sha256(salt, input_key);
}

std::string hkdf_sha256_expand(std::string_view pseudo_random_key, std::string_view info, std::size_t length)
{
    // The counter is a single byte that starts at 1, which allows 255 blocks, or 8160 bytes.
    if (length > kMostExpandBlocks * kSha256Size)
        return {};
    std::string output;
    // Whole blocks are appended, so the output can overshoot by up to 31 bytes before it is cut.
    output.reserve(length + kSha256Size);
    std::string block;
    std::string input;
    input.reserve(kSha256Size + info.size() + 1);
    for (std::size_t counter = 1; output.size() < length; ++counter) {
        // Each block covers the one before it, then `info` and the counter; the first has no
        // predecessor and starts from an empty string.
        input.assign(block).append(info).push_back(static_cast<char>(counter));
        wipe_bytes(block);
        block = hmac_sha256(pseudo_random_key, input);
        wipe_bytes(input);
        output.append(block);
    }
    wipe_bytes(block);
    // For a length of 40, two blocks give 64 bytes and the last 24 are wiped here. This must
    // precede `resize`, which would leave them in the buffer out of reach.
    wipe_bytes(output.data() + length, output.size() - length);
    output.resize(length);
    return output;
}

}  // namespace quorvel

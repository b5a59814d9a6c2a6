/*
 * Computes SHA-256 digests, raw or as hexadecimal text, of bytes that are in memory all at once.
 * The message's whole blocks are folded into an eight-word state in order, then the left-over
 * bytes are padded and go through the same loop; the state's words, written big-endian, make the
 * digest. Each block is first spread into one schedule word per round, and the rounds then mix
 * those words in. Nothing is kept between calls.
 */
#include "foundation/sha256.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>

#include "foundation/byte_coding.h"
#include "foundation/byte_reader.h"

namespace quorvel {
namespace {

using Word = std::uint32_t;
using State = std::array<Word, 8>;

constexpr std::size_t kRounds = 64;
using Schedule = std::array<Word, kRounds>;

/// The fractional bits of the square roots of the first eight primes.
constexpr State kInitialState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

/// The fractional bits of the cube roots of the first 64 primes.
constexpr Schedule kRoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Counts from the highest byte down, so 0x6a09e667 is appended as 6a 09 e6 67 whatever the
// machine's own byte order.
void append_big_endian(std::string& bytes, std::unsigned_integral auto value)
{
    for (std::size_t left = sizeof value; left-- > 0;)
        bytes += static_cast<char>(value >> 8 * left);
}

// Reads the first 64 bytes and ignores what follows, so the view may run on past the block but
// must hold at least that many.
Schedule expand(std::string_view block)
{
    constexpr std::size_t kBlockWords = kSha256BlockSize / sizeof(Word);
    Schedule w;
    for (std::size_t i = 0; i < kBlockWords; ++i)
        w[i] = static_cast<Word>(read_big_endian(block.substr(i * sizeof(Word), sizeof(Word))));
    for (std::size_t i = kBlockWords; i < kRounds; ++i) {
        const Word sigma0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const Word sigma1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // The sums wrap modulo 2^32, as the algorithm requires. The lowest index read is w[0],
        // when i is 16.
        w[i] = w[i - 16] + sigma0 + w[i - 7] + sigma1;
    }
    return w;
}

State after_round(const State& state, Word input)
{
    const auto [a, b, c, d, e, f, g, h] = state;
    const Word choice = (e & f) ^ (~e & g);
    const Word majority = (a & b) ^ (a & c) ^ (b & c);
    const Word t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + choice + input;
    const Word t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + majority;
    return {t1 + t2, a, b, c, d + t1, e, f, g};
}

void compress(State& state, std::string_view block)
{
    const Schedule schedule = expand(block);
    State working = state;
    for (std::size_t i = 0; i < kRounds; ++i)
        working = after_round(working, kRoundConstants[i] + schedule[i]);
    // Adding to the state from before the rounds keeps the step from being undone by running the
    // rounds backwards.
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] += working[i];
}

/// Compresses every whole block and returns the bytes left over.
std::string_view absorb(State& state, std::string_view bytes)
{
    for (; bytes.size() >= kSha256BlockSize; bytes.remove_prefix(kSha256BlockSize))
        compress(state, bytes);
    return bytes;
}

/// The last bytes of a message, filled to whole blocks by a set bit, zeros and the message's length.
std::string padded(std::string_view tail, std::uint64_t message_bits)
{
    std::string blocks(tail);
    blocks += '\x80';
    // The length must end a block: a 3-byte tail gets 52 zeros and fills one block, while a
    // 56-byte tail leaves no room for the length and takes 63 zeros and a second block.
    while ((blocks.size() + sizeof message_bits) % kSha256BlockSize != 0)
        blocks += '\0';
    append_big_endian(blocks, message_bits);
    return blocks;
}

}  // namespace

std::string sha256(std::string_view bytes)
{
    State state = kInitialState;
    const std::string_view tail = absorb(state, bytes);
    // The length counts the whole message, not the tail. The padded string lives until this call
    // returns, and the empty rest is dropped.
    absorb(state, padded(tail, std::uint64_t{8} * bytes.size()));

    std::string digest;
    for (const Word word : state)
        append_big_endian(digest, word);
    return digest;
}

std::string sha256_hex(std::string_view bytes)
{
    return hex_encode(sha256(bytes));
}

bool is_sha256_hex(std::string_view text)
{
    return text.size() == kSha256HexSize && is_lower_hex(text);
}

}  // namespace quorvel

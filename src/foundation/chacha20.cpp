/*
 * Encrypts or decrypts bytes in place with a key stream made in blocks of 64 bytes. A state of
 * sixteen words is set up once from key, nonce and counter; each block is mixed from a copy of it,
 * and only the counter word changes in between. The buffers belong to the outermost function,
 * which hands them down and wipes them at the end.
 */
#include "foundation/chacha20.h"

#include <algorithm>
#include <array>
#include <bit>

#include "foundation/byte_reader.h"
#include "foundation/wipe.h"

namespace quorvel {
namespace {

using Word = std::uint32_t;
using State = std::array<Word, 16>;

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kDoubleRounds = 10;

/// "expand 32-byte k", as four little-endian words.
constexpr std::array<Word, 4> kConstants{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

// Uses only addition, rotation and XOR, so its running time does not depend on the key. Each step
// feeds the next, so their order is part of the cipher.
void quarter_round(State& s, std::size_t a, std::size_t b, std::size_t c, std::size_t d)
{
    s[a] += s[b];
    s[d] = std::rotl(s[d] ^ s[a], 16);
    s[c] += s[d];
    s[b] = std::rotl(s[b] ^ s[c], 12);
    s[a] += s[b];
    s[d] = std::rotl(s[d] ^ s[a], 8);
    s[c] += s[d];
    s[b] = std::rotl(s[b] ^ s[c], 7);
}

// Words 0 to 3 hold the constants, 4 to 11 the key, 12 the block counter and 13 to 15 the nonce.
// The caller has checked both sizes.
State initial_state(std::string_view key, std::string_view nonce, Word counter)
{
    State state{};
    std::ranges::copy(kConstants, state.begin());
    for (std::size_t i = 0; i < kChaCha20KeySize / sizeof(Word); ++i)
        state[4 + i] = static_cast<Word>(read_little_endian(key.substr(i * sizeof(Word), sizeof(Word))));
    state[12] = counter;
    for (std::size_t i = 0; i < kChaCha20NonceSize / sizeof(Word); ++i)
        state[13 + i] = static_cast<Word>(read_little_endian(nonce.substr(i * sizeof(Word), sizeof(Word))));
    return state;
}

void key_stream_block(const State& input, State& working, std::array<char, kBlockSize>& stream)
{
    working = input;
    for (std::size_t round = 0; round < kDoubleRounds; ++round) {
        quarter_round(working, 0, 4, 8, 12);
        quarter_round(working, 1, 5, 9, 13);
        quarter_round(working, 2, 6, 10, 14);
        quarter_round(working, 3, 7, 11, 15);
        // The first four calls mix the columns of the 4 by 4 state, these four its diagonals.
        quarter_round(working, 0, 5, 10, 15);
        quarter_round(working, 1, 6, 11, 12);
        quarter_round(working, 2, 7, 8, 13);
        quarter_round(working, 3, 4, 9, 14);
    }
    // Adding the input back keeps the rounds from being run backwards from the stream to the key.
    for (std::size_t i = 0; i < working.size(); ++i) {
        const Word word = working[i] + input[i];
        for (std::size_t byte = 0; byte < sizeof(Word); ++byte)
            stream[i * sizeof(Word) + byte] = static_cast<char>(word >> 8 * byte);
    }
}

}  // namespace

void chacha20_xor(std::string_view key, std::string_view nonce, std::uint32_t counter, std::span<char> bytes)
{
    if (key.size() != kChaCha20KeySize || nonce.size() != kChaCha20NonceSize)
        return;
    State state = initial_state(key, nonce, counter);
    State working{};
    std::array<char, kBlockSize> stream{};
    for (std::size_t offset = 0; offset < bytes.size(); offset += kBlockSize) {
        key_stream_block(state, working, stream);
        ++state[12];
        // The last block may be used in part: 100 bytes take 64 and then 36, and the other 28
        // stream bytes are dropped. A later call can therefore carry on the stream only from a
        // block boundary.
        const std::size_t count = std::min(kBlockSize, bytes.size() - offset);
        for (std::size_t i = 0; i < count; ++i)
            bytes[offset + i] ^= stream[i];
    }
    // The state contains the key itself, and the other two buffers hold what was derived from it.
    wipe_bytes(state.data(), sizeof state);
    wipe_bytes(working.data(), sizeof working);
    wipe_bytes(stream.data(), sizeof stream);
}

}  // namespace quorvel

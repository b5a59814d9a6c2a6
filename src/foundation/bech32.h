#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// What a bech32 text says.
struct Bech32Data {
    std::string hrp;  ///< The human-readable part, in lower case.
    std::vector<std::uint8_t> bytes;
};

/// The bech32 text (BIP-173, without its length limit) of some bytes under a lower-case human-readable part.
std::string bech32_encode_bytes(std::string_view hrp, std::span<const std::uint8_t> bytes);

/// Reads a bech32 text, all in one letter case, of at most `max_length` characters. Bech32m is refused.
/// Neither direction leaves a copy of the payload in freed memory, so a caller can wipe a secret key.
std::optional<Bech32Data> bech32_decode_bytes(std::string_view text, std::size_t max_length);

}  // namespace quorvel

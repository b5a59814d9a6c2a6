#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The three header packets that open an Ogg Vorbis stream, checked against the bytes the file holds before
// the decoder reads them: every length and count they give must fit in what follows it, so that a header
// that lies fails here rather than sending the decoder past its memory or round a loop of a billion turns.

namespace quorvel {

/// What a stream's headers ask of the decoder.
struct VorbisDemand {
    int channels = 0;
    std::uint32_t rate = 0;
    std::uint64_t memory = 0;  ///< Bytes of decoder memory, a generous estimate.
};

/// Nothing when the headers are cut short, malformed, or give a count that the bytes cannot hold.
std::optional<VorbisDemand> check_vorbis_headers(std::span<const std::uint8_t> data);

/// The most memory that the tables a stream's headers describe may make its decoder take, beside a copy of
/// its comments.
inline constexpr std::uint64_t kVorbisMostMemory = std::uint64_t{32} << 20;

}  // namespace quorvel

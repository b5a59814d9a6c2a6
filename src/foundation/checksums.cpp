/*
 * Computes checksums for stored data and file names for the caches. Both checksums take the whole
 * input in one call and keep no state between calls.
 */
#include "foundation/checksums.h"

#include <array>
#include <cstddef>

#include <fmt/format.h>

namespace quorvel {
namespace {

constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;
constexpr std::uint32_t kAdlerModulus = 65521;

/// The most bytes that can be summed before the 32-bit sums must be reduced.
constexpr std::size_t kAdlerRun = 5552;

// Each entry is a byte's remainder after eight single-bit steps, lowest bit first, which lets
// `crc32` take a whole byte per step.
constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder >> 1) ^ ((remainder & 1) ? kCrcPolynomial : 0);
        table[byte] = remainder;
    }
    return table;
}();

}  // namespace

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes)
        crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    // Starting from all ones and inverting at the end makes empty input give 0.
    return ~crc;
}

std::uint32_t adler32(std::string_view bytes)
{
    std::uint32_t sum = 1;
    std::uint32_t sum_of_sums = 0;
    for (std::size_t start = 0; start < bytes.size(); start += kAdlerRun) {
        for (const unsigned char byte : bytes.substr(start, kAdlerRun)) {
            sum += byte;
            sum_of_sums += sum;
        }
        // Reducing once per run rather than per byte saves divisions. For "a" both sums are 98,
        // which gives 0x00620062.
        sum %= kAdlerModulus;
        sum_of_sums %= kAdlerModulus;
    }
    return (sum_of_sums << 16) | sum;
}

std::string cache_file_name(std::string_view address)
{
    return fmt::format("{:016x}", fnv1a_hash(address));
}

}  // namespace quorvel

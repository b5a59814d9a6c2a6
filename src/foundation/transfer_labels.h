#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

/// A transfer's progress in one short text: "1.0 MiB / 4.0 MiB (25%) · 6 s left". `total` is negative
/// while unknown, and the text is empty before the first byte.
std::string transfer_label(std::uint64_t done, std::int64_t total, std::int64_t elapsed_ms);

}  // namespace quorvel

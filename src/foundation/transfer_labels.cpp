/*
 * Words the progress of a transfer, adding parts as they become known: the size so far, then the
 * total and percentage, then an estimate from the average speed since the start.
 */
#include "foundation/transfer_labels.h"

#include <fmt/format.h>

#include "foundation/numbers.h"

namespace quorvel {

namespace {

/// No estimate is made from less than half a second of transfer.
constexpr std::int64_t kEstimateAfterMs = 500;

std::string time_left_text(long long seconds)
{
    if (seconds >= 3600)
        return fmt::format("{} h {:02} min", seconds / 3600, (seconds / 60) % 60);
    if (seconds >= 60)
        return fmt::format("{} min {:02} s", seconds / 60, seconds % 60);
    return fmt::format("{} s", seconds);
}

std::string time_left(std::uint64_t done, std::uint64_t total, std::int64_t elapsed_ms)
{
    const double rate = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsed_ms);
    // 1 MiB of 4 MiB in 2000 ms is 524288 bytes a second, so the other 3 MiB take 6 s; adding 0.5
    // rounds to the nearest second.
    const auto seconds = static_cast<long long>(static_cast<double>(total - done) / rate + 0.5);
    return " · " + time_left_text(seconds) + " left";
}

}  // namespace

std::string transfer_label(std::uint64_t done, std::int64_t total, std::int64_t elapsed_ms)
{
    if (done == 0)
        return {};
    std::string label = format_byte_size(done);
    if (total < 0 || static_cast<std::uint64_t>(total) < done)
        return label;
    const auto whole = static_cast<std::uint64_t>(total);
    // `whole` is at least `done`, which is at least 1, so this cannot divide by zero.
    label += fmt::format(" / {} ({}%)", format_byte_size(whole), done * 100 / whole);
    if (elapsed_ms >= kEstimateAfterMs && done < whole)
        label += time_left(done, whole, elapsed_ms);
    return label;
}

}  // namespace quorvel

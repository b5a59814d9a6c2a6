#include "layout/tables/width_counts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <utility>

namespace quorvel::flow {
namespace {

/// Below so many widths, each is counted alone.
constexpr std::size_t kFewToSort = 64;

/// Puts widths in the order of their columns, and of each column's widths, a byte of the two at a time. The
/// order of widths not below 0 is that of their bits read as numbers; where any has its sign set, they are
/// sorted as numbers.
void sort_by_column_and_width(std::vector<CountedWidth>& widths)
{
    const auto by_column_and_width = [](const CountedWidth& one, const CountedWidth& other) {
        return one.col != other.col ? one.col < other.col : one.width < other.width;
    };
    if (std::ranges::any_of(widths, [](const CountedWidth& each) { return std::signbit(each.width); })) {
        std::ranges::sort(widths, by_column_and_width);
        return;
    }
    constexpr int kWidthBytes = 8;
    constexpr int kColumnBytes = 4;
    const auto byte_of = [](const CountedWidth& each, int byte) -> std::size_t {
        if (byte < kWidthBytes)
            return (std::bit_cast<std::uint64_t>(each.width) >> (8 * byte)) & 0xff;
        return (each.col >> (8 * (byte - kWidthBytes))) & 0xff;
    };
    // The counts of every byte are taken in one reading; a byte that all share leaves the order as it is.
    constexpr int kBytes = kWidthBytes + kColumnBytes;
    std::vector<std::array<std::size_t, 256>> starts(kBytes);
    for (const CountedWidth& each : widths) {
        for (int byte = 0; byte < kBytes; ++byte)
            ++starts[byte][byte_of(each, byte)];
    }
    std::vector<CountedWidth> sorted(widths.size());
    for (int byte = 0; byte < kBytes; ++byte) {
        if (std::ranges::find(starts[byte], widths.size()) != starts[byte].end())
            continue;
        std::size_t start = 0;
        for (std::size_t& count : starts[byte])
            start += std::exchange(count, start);
        for (const CountedWidth& each : widths)
            sorted[starts[byte][byte_of(each, byte)]++] = each;
        widths.swap(sorted);
    }
}

}  // namespace

void ColumnWidthCounts::count(std::size_t col, double width, int by)
{
    if (col >= counts_.size())
        return;
    std::map<double, std::uint32_t>& counts = counts_.make(col);
    if ((counts[width] += by) == 0)
        counts.erase(width);
}

void ColumnWidthCounts::count_all(std::vector<CountedWidth> widths, int by)
{
    if (widths.size() < kFewToSort) {
        for (const CountedWidth& each : widths)
            count(each.col, each.width, by);
        return;
    }
    sort_by_column_and_width(widths);
    for (auto run = widths.begin(); run != widths.end();) {
        const std::uint32_t col = run->col;
        const auto column_end =
            std::find_if(run, widths.end(), [&](const CountedWidth& each) { return each.col != col; });
        const std::span<const CountedWidth> column(run, column_end);
        run = column_end;
        if (col >= counts_.size())
            continue;
        std::map<double, std::uint32_t>& counts = counts_.make(col);
        // A few among many widths counted are found each by halving.
        if (column.size() * kFewToSort < counts.size()) {
            for (const CountedWidth& each : column)
                count(col, each.width, by);
            continue;
        }
        auto at = counts.begin();
        for (auto alike = column.begin(); alike != column.end();) {
            const double width = alike->width;
            const auto alike_end = std::find_if(
                alike, column.end(), [&](const CountedWidth& each) { return each.width != width; });
            const auto cells = static_cast<std::uint32_t>(by * (alike_end - alike));
            alike = alike_end;
            while (at != counts.end() && at->first < width)
                ++at;
            if (at == counts.end() || at->first != width)
                at = counts.emplace_hint(at, width, cells);
            else if ((at->second += cells) == 0)
                at = counts.erase(at);
        }
    }
}

std::optional<double> ColumnWidthCounts::widest(std::size_t col) const
{
    const std::map<double, std::uint32_t>* counts = counts_.find(col);
    if (counts == nullptr || counts->empty())
        return std::nullopt;
    return counts->rbegin()->first;
}

}  // namespace quorvel::flow

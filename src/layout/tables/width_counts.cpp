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
    // Only the bytes in which some widths differ can change the order, and only those are counted: the
    // widths of one column share its bytes, and widths of whole or quarter pixels their lowest ones.
    const std::uint64_t first_width = std::bit_cast<std::uint64_t>(widths.front().width);
    const std::uint32_t first_col = widths.front().col;
    std::uint64_t width_bits_differ = 0;
    std::uint32_t col_bits_differ = 0;
    for (const CountedWidth& each : widths) {
        width_bits_differ |= std::bit_cast<std::uint64_t>(each.width) ^ first_width;
        col_bits_differ |= each.col ^ first_col;
    }
    constexpr int kBytes = kWidthBytes + kColumnBytes;
    std::array<int, kBytes> differing{};
    int count_differing = 0;
    for (int byte = 0; byte < kBytes; ++byte) {
        const std::uint64_t bits = byte < kWidthBytes ? width_bits_differ >> (8 * byte)
                                                      : col_bits_differ >> (8 * (byte - kWidthBytes));
        if ((bits & 0xff) != 0)
            differing[count_differing++] = byte;
    }
    // The counts of every such byte are taken in one reading.
    std::vector<std::array<std::size_t, 256>> starts(count_differing);
    for (const CountedWidth& each : widths) {
        for (int at = 0; at < count_differing; ++at)
            ++starts[at][byte_of(each, differing[at])];
    }
    std::vector<CountedWidth> sorted(widths.size());
    for (int at = 0; at < count_differing; ++at) {
        std::size_t start = 0;
        for (std::size_t& count : starts[at])
            start += std::exchange(count, start);
        for (const CountedWidth& each : widths)
            sorted[starts[at][byte_of(each, differing[at])]++] = each;
        widths.swap(sorted);
    }
}

}  // namespace

WidthTally::WidthTally(const WidthTally& other)
    : near_widths_{other.near_widths_[0], other.near_widths_[1]}, near_cells_{other.near_cells_[0],
                                                                              other.near_cells_[1]},
      list_(other.list_ ? std::make_unique<std::vector<Entry>>(*other.list_) : nullptr)
{
}

WidthTally& WidthTally::operator=(const WidthTally& other)
{
    if (this != &other)
        *this = WidthTally(other);
    return *this;
}

void WidthTally::count(double width, int by)
{
    if (list_) {
        count_in_list(width, by);
        return;
    }
    for (int place = 0; place < 2; ++place) {
        if (near_cells_[place] != 0 && near_widths_[place] == width) {
            near_cells_[place] += static_cast<std::uint32_t>(by);
            if (place == 0 && near_cells_[0] == 0) {
                near_widths_[0] = std::exchange(near_widths_[1], 0.0);
                near_cells_[0] = std::exchange(near_cells_[1], 0u);
            }
            if (place == 1 && near_cells_[1] == 0)
                near_widths_[1] = 0;
            return;
        }
    }
    // As a count kept in 32 bits, a width taken away before it was added stands until it is added again.
    if (by == 0)
        return;
    const auto cells = static_cast<std::uint32_t>(by);
    if (near_cells_[0] == 0) {
        near_widths_[0] = width;
        near_cells_[0] = cells;
    } else if (near_cells_[1] == 0) {
        near_widths_[1] = width;
        near_cells_[1] = cells;
        if (near_widths_[1] < near_widths_[0]) {
            std::swap(near_widths_[0], near_widths_[1]);
            std::swap(near_cells_[0], near_cells_[1]);
        }
    } else {
        // A third width: all of them go to the list, which keeps them from then on.
        list_ = std::make_unique<std::vector<Entry>>(
            std::vector<Entry>{{near_widths_[0], near_cells_[0]}, {near_widths_[1], near_cells_[1]}});
        near_widths_[0] = near_widths_[1] = 0;
        near_cells_[0] = near_cells_[1] = 0;
        count_in_list(width, by);
    }
}

void WidthTally::count_in_list(double width, int by)
{
    std::vector<Entry>& list = *list_;
    const auto place = std::ranges::lower_bound(list, width, {}, &Entry::width);
    if (place != list.end() && place->width == width) {
        place->cells += static_cast<std::uint32_t>(by);
        if (place->cells == 0)
            list.erase(place);
        return;
    }
    if (by != 0)
        list.insert(place, {width, static_cast<std::uint32_t>(by)});
}

void WidthTally::count_in_order(std::span<const CountedWidth> widths, int by)
{
    if (widths.size() < kFewToSort && !list_) {
        for (const CountedWidth& each : widths)
            count(each.width, by);
        return;
    }
    if (!list_) {
        list_ = std::make_unique<std::vector<Entry>>();
        for (int place = 0; place < 2; ++place) {
            if (near_cells_[place] != 0)
                list_->push_back({near_widths_[place], near_cells_[place]});
            near_widths_[place] = 0;
            near_cells_[place] = 0;
        }
    }
    std::vector<Entry>& list = *list_;
    std::vector<Entry> merged;
    merged.reserve(list.size() + widths.size());
    auto kept = list.begin();
    for (auto alike = widths.begin(); alike != widths.end();) {
        const double width = alike->width;
        const auto alike_end =
            std::find_if(alike, widths.end(), [&](const CountedWidth& each) { return each.width != width; });
        auto cells = static_cast<std::uint32_t>(by * (alike_end - alike));
        alike = alike_end;
        for (; kept != list.end() && kept->width < width; ++kept)
            merged.push_back(*kept);
        // As a count kept in 32 bits, a width taken away before it was added stands until it is added again.
        if (kept != list.end() && kept->width == width)
            cells += (kept++)->cells;
        if (cells != 0)
            merged.push_back({width, cells});
    }
    merged.insert(merged.end(), kept, list.end());
    list = std::move(merged);
}

std::optional<double> WidthTally::widest() const
{
    if (list_)
        return list_->empty() ? std::nullopt : std::optional(list_->back().width);
    if (near_cells_[1] != 0)
        return near_widths_[1];
    if (near_cells_[0] != 0)
        return near_widths_[0];
    return std::nullopt;
}

void WidthTally::add(const WidthTally& other)
{
    // A count taken away stands as its complement in 32 bits, which adds up as the count it stands for.
    if (other.list_) {
        for (const Entry& entry : *other.list_)
            count(entry.width, static_cast<int>(entry.cells));
        return;
    }
    for (int place = 0; place < 2; ++place) {
        if (other.near_cells_[place] != 0)
            count(other.near_widths_[place], static_cast<int>(other.near_cells_[place]));
    }
}

void ColumnWidthCounts::count(std::size_t col, double width, int by)
{
    if (col >= counts_.size())
        return;
    counts_.make(col).count(width, by);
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
        if (col < counts_.size())
            counts_.make(col).count_in_order(column, by);
    }
}

void ColumnWidthCounts::forget(std::size_t col)
{
    if (WidthTally* tally = counts_.find(col))
        *tally = WidthTally{};
}

void ColumnWidthCounts::add(const ColumnWidthCounts& other)
{
    for (std::size_t col = 0; col < std::min(other.counts_.size(), counts_.size()); ++col) {
        if (const WidthTally* tally = other.counts_.find(col))
            counts_.make(col).add(*tally);
    }
}

std::optional<double> ColumnWidthCounts::widest(std::size_t col) const
{
    const WidthTally* tally = counts_.find(col);
    return tally ? tally->widest() : std::nullopt;
}

}  // namespace quorvel::flow

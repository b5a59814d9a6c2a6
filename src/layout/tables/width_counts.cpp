#include "layout/tables/width_counts.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {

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

void ColumnWidthCounts::count(std::size_t col, double width, int by)
{
    if (col >= counts_.size())
        return;
    counts_.make(col).count(width, by);
}

std::optional<double> ColumnWidthCounts::widest(std::size_t col) const
{
    const WidthTally* tally = counts_.find(col);
    return tally ? tally->widest() : std::nullopt;
}

}  // namespace quorvel::flow

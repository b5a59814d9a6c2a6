#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace quorvel::flow {

/// A width for some cells of a table, by their index among the plan's: those of a table are read in order,
/// so each is put after the others, and an edit finds its cell by halving. A long table of identifiers gives
/// one to a cell in a few, which a hash would keep in a node of its own each.
class CellWidths {
    // Plain, so that a list that grows moves its entries to the larger block as bytes, not one by one.
    struct Entry {
        std::uint32_t cell;
        double width;
    };
    static_assert(std::is_trivial_v<Entry>);

    /// The room `fit` leaves beyond the entries, for cells that an edit gives a width later: a share of
    /// those there are and a few more, so that a letter does not move the whole list to a larger block.
    static constexpr std::size_t kRoomShare = 64;
    static constexpr std::size_t kRoomLeast = 16;

public:
    /// Reads the widths of cells asked for in the order of their numbers, each looked for from where the one
    /// before was found, so that many read one after another cost a step each.
    class InOrder {
    public:
        explicit InOrder(const CellWidths& widths) : at_(widths.entries_.begin()), end_(widths.entries_.end())
        {
        }

        const double* find(std::uint32_t cell)
        {
            constexpr int kSteps = 8;
            for (int step = 0; step < kSteps && at_ != end_ && at_->cell < cell; ++step)
                ++at_;
            if (at_ != end_ && at_->cell < cell)
                at_ = std::ranges::lower_bound(at_, end_, cell, {}, &Entry::cell);
            return at_ != end_ && at_->cell == cell ? &at_->width : nullptr;
        }

    private:
        std::vector<Entry>::const_iterator at_;
        std::vector<Entry>::const_iterator end_;
    };

    /// The width of a cell; null where it has none.
    const double* find(std::uint32_t cell) const
    {
        const auto at = lower_bound(cell);
        return at != entries_.end() && at->cell == cell ? &at->width : nullptr;
    }
    bool contains(std::uint32_t cell) const { return find(cell) != nullptr; }

    /// Gives a cell its width, in place of one it had.
    void assign(std::uint32_t cell, double width)
    {
        if (entries_.empty() || entries_.back().cell < cell) {
            entries_.push_back({cell, width});
            return;
        }
        const auto at = lower_bound(cell);
        if (at != entries_.end() && at->cell == cell)
            at->width = width;
        else
            entries_.insert(at, {cell, width});
    }

    /// Gives its width to a cell after every one that has one, as those read in their order are.
    void append(std::uint32_t cell, double width) { entries_.push_back({cell, width}); }

    void erase(std::uint32_t cell)
    {
        if (const auto at = lower_bound(cell); at != entries_.end() && at->cell == cell)
            entries_.erase(at);
    }

    /// Gives each of `cells`, in the order of their numbers, the width that `width_of` answers from the one
    /// it had (null where it had none), or none; the others keep theirs. The widths are read once for all.
    template <typename WidthOf>
    void rewrite(std::span<const std::uint32_t> cells, WidthOf&& width_of)
    {
        if (cells.empty())
            return;
        std::vector<Entry> rewritten;
        rewritten.reserve(entries_.size() + cells.size());
        auto at = entries_.cbegin();
        for (const std::uint32_t cell : cells) {
            for (; at != entries_.cend() && at->cell < cell; ++at)
                rewritten.push_back(*at);
            const bool had = at != entries_.cend() && at->cell == cell;
            const std::optional<double> width = width_of(cell, had ? &at->width : nullptr);
            if (had)
                ++at;
            if (width)
                rewritten.push_back({cell, *width});
        }
        rewritten.insert(rewritten.end(), at, entries_.cend());
        entries_ = std::move(rewritten);
    }

    /// Gives `each` every cell and its width, in the order of the cells.
    template <typename Each>
    void each(Each&& each) const
    {
        for (const Entry& entry : entries_)
            each(entry.cell, entry.width);
    }

    void clear() { entries_ = {}; }
    void reserve(std::size_t cells) { entries_.reserve(cells); }
    std::size_t size() const { return entries_.size(); }
    /// Gives back the room that reading the cells one after another left beyond them, but for the room that
    /// the edits to come are likely to take.
    void fit()
    {
        const std::size_t room = entries_.size() + entries_.size() / kRoomShare + kRoomLeast;
        if (entries_.capacity() == room)
            return;
        std::vector<Entry> fitted;
        fitted.reserve(room);
        fitted.assign(entries_.begin(), entries_.end());
        entries_ = std::move(fitted);
    }

private:
    std::vector<Entry>::iterator lower_bound(std::uint32_t cell)
    {
        return std::ranges::lower_bound(entries_, cell, {}, &Entry::cell);
    }
    std::vector<Entry>::const_iterator lower_bound(std::uint32_t cell) const
    {
        return std::ranges::lower_bound(entries_, cell, {}, &Entry::cell);
    }

    std::vector<Entry> entries_;
};

}  // namespace quorvel::flow

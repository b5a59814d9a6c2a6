#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::flow {

/// A list for each column of a table, kept only for the columns that have been given one: a table whose
/// cells each span many columns has a million columns and few that any cell spans alone, and keeps next to
/// nothing for the others.
template <typename List>
class SparseColumns {
public:
    /// For a table of `columns` columns, none of which has a list yet.
    void assign(std::size_t columns)
    {
        columns_ = columns;
        at_ = {};
        lists_ = {};
    }

    /// For at least `columns` columns, keeping the lists that columns have.
    void resize(std::size_t columns) { columns_ = std::max(columns_, columns); }

    void clear() { assign(0); }
    /// Room for lists of that many columns, which then are not grown to it by doubling.
    void reserve(std::size_t columns)
    {
        at_.reserve(columns);
        lists_.reserve(columns);
    }

    /// The number of columns, whether or not they have lists.
    std::size_t size() const { return columns_; }
    bool empty() const { return columns_ == 0; }

    /// The column's list; null where it has none, which reads as an empty one.
    List* find(std::size_t col)
    {
        return col < at_.size() && at_[col] != kNone ? &lists_[at_[col]] : nullptr;
    }
    const List* find(std::size_t col) const
    {
        return col < at_.size() && at_[col] != kNone ? &lists_[at_[col]] : nullptr;
    }

    /// The column's list, made empty where it had none; the columns grow to hold it.
    List& make(std::size_t col)
    {
        columns_ = std::max(columns_, col + 1);
        if (at_.size() <= col)
            at_.resize(columns_, kNone);
        if (at_[col] == kNone) {
            at_[col] = static_cast<std::uint32_t>(lists_.size());
            lists_.emplace_back();
        }
        return lists_[at_[col]];
    }

    /// The lists that columns have, in no particular order of the columns.
    std::span<List> lists() { return lists_; }
    std::span<const List> lists() const { return lists_; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::size_t columns_ = 0;
    std::vector<std::uint32_t> at_{};  ///< Each column's place in `lists_`, once any column has one.
    std::vector<List> lists_{};
};

}  // namespace quorvel::flow

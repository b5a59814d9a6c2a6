#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

#include "document/chunk_spine.h"

namespace quorvel {

template <class T, std::size_t kChunk>
class ChunkedVector;

}  // namespace quorvel

/// How a `ChunkedVector` is read and written from outside: its iterators are an index with the room they
/// read from, and a view of it stands where a `std::span` of elements would.
///
/// - `IndexSteps`: the steps of an iterator that is an index, which both iterators take.
/// - `ConstIterator`: reads, keeping the chunk it read last.
/// - `Iterator`: writes, each chunk made the vector's own as it is reached.
/// - `View`: a stretch of a vector, or of a row of elements, and the rows that lie together in it.
namespace quorvel::chunked {

template <class T, std::size_t kChunk>
class View;

/// The steps of an iterator that is an index into the elements, which `Iterator` and `ConstIterator` take
/// alike: each only reads or writes the element at its index.
template <class Derived>
class IndexSteps {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using difference_type = std::ptrdiff_t;

    Derived& operator++() noexcept { return ++index_, self(); }
    Derived operator++(int) noexcept
    {
        Derived was = self();
        ++index_;
        return was;
    }
    Derived& operator--() noexcept { return --index_, self(); }
    Derived operator--(int) noexcept
    {
        Derived was = self();
        --index_;
        return was;
    }
    Derived& operator+=(difference_type offset) noexcept { return index_ = shifted(offset), self(); }
    Derived& operator-=(difference_type offset) noexcept { return index_ = shifted(-offset), self(); }
    friend Derived operator+(Derived at, difference_type offset) noexcept { return at += offset; }
    friend Derived operator+(difference_type offset, Derived at) noexcept { return at += offset; }
    friend Derived operator-(Derived at, difference_type offset) noexcept { return at -= offset; }
    friend difference_type operator-(const Derived& a, const Derived& b) noexcept
    {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Derived& a, const Derived& b) noexcept { return a.index_ == b.index_; }
    friend auto operator<=>(const Derived& a, const Derived& b) noexcept { return a.index_ <=> b.index_; }
    /// The element's place in the vector.
    std::size_t index() const noexcept { return index_; }

protected:
    IndexSteps() = default;
    explicit IndexSteps(std::size_t index) noexcept : index_(index) {}
    std::size_t shifted(difference_type offset) const noexcept
    {
        return static_cast<std::size_t>(static_cast<difference_type>(index_) + offset);
    }

    std::size_t index_ = 0;

private:
    Derived& self() noexcept { return static_cast<Derived&>(*this); }
};

/// Reads the elements, as a pointer into a row would. It keeps the chunk it read last, so that reading
/// on from there finds no chunk again.
template <class T, std::size_t kChunk>
class ConstIterator : public IndexSteps<ConstIterator<T, kChunk>> {
    using Steps = IndexSteps<ConstIterator>;

public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    ConstIterator() = default;
    const T& operator*() const noexcept { return read(this->index_); }
    const T* operator->() const noexcept { return &read(this->index_); }
    const T& operator[](difference_type offset) const noexcept { return read(this->shifted(offset)); }

private:
    friend class ChunkedVector<T, kChunk>;
    friend class View<T, kChunk>;
    template <class, std::size_t>
    friend class Iterator;
    // Elements held in one row are read from it with no look for their chunk.
    ConstIterator(Rows<T, kChunk> rows, std::size_t index) noexcept
        : Steps(index), rows_(rows),
          window_(rows.chunks ? Window<T>{} : Window<T>{rows.row, 0, std::numeric_limits<std::size_t>::max()})
    {
    }
    const T& read(std::size_t index) const noexcept
    {
        if (!window_.holds(index))
            window_ = rows_.window_of(index);
        return window_[index];
    }

    Rows<T, kChunk> rows_{};
    mutable Window<T> window_{};
};

/// Writes the elements, each chunk made the vector's own as it is reached.
template <class T, std::size_t kChunk>
class Iterator : public IndexSteps<Iterator<T, kChunk>> {
    using Steps = IndexSteps<Iterator>;

public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    Iterator() = default;
    T& operator*() const { return owner_->writable(this->index_); }
    T* operator->() const { return &owner_->writable(this->index_); }
    T& operator[](difference_type offset) const { return owner_->writable(this->shifted(offset)); }
    operator ConstIterator<T, kChunk>() const noexcept { return {owner_->rows(), this->index_}; }

private:
    friend class ChunkedVector<T, kChunk>;
    Iterator(ChunkedVector<T, kChunk>* owner, std::size_t index) noexcept : Steps(index), owner_(owner) {}

    ChunkedVector<T, kChunk>* owner_ = nullptr;
};

/// A stretch of the elements of a vector, or of a row of them, read as a `std::span` is.
template <class T, std::size_t kChunk>
class View {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = ConstIterator<T, kChunk>;

    View() = default;
    View(const ChunkedVector<T, kChunk>& vector) noexcept : rows_(vector.rows()), size_(vector.size()) {}
    View(std::span<const T> row) noexcept : rows_{row.data()}, size_(row.size()) {}
    View(const std::vector<T>& row) noexcept : View(std::span<const T>(row)) {}
    View(std::initializer_list<T>) = delete;
    /// The elements from `first` to `last` of one vector or row.
    View(iterator first, iterator last) noexcept
        : rows_(first.rows_), first_(first.index()), size_(static_cast<std::size_t>(last - first))
    {
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const T& operator[](std::size_t index) const noexcept { return rows_(first_ + index); }

    /// Whether the two hold equal elements in the same order.
    friend bool operator==(const View& a, const View& b) { return std::ranges::equal(a, b); }
    const T& front() const noexcept { return rows_(first_); }
    const T& back() const noexcept { return rows_(first_ + size_ - 1); }
    iterator begin() const noexcept { return {rows_, first_}; }
    iterator end() const noexcept { return {rows_, first_ + size_}; }
    View first(std::size_t count) const noexcept { return {rows_, first_, count}; }
    View subspan(std::size_t offset,
                 std::size_t count = std::numeric_limits<std::size_t>::max()) const noexcept
    {
        return {rows_, first_ + offset, std::min(count, size_ - offset)};
    }

    /// The elements from `index` on that lie together in memory: to the end of their chunk, or of the
    /// view.
    std::span<const T> row_from(std::size_t index) const noexcept
    {
        const std::size_t at = first_ + index;
        const Window<T> window = rows_.window_of(at);
        return {window.items + (at - window.first), std::min(window.end - at, size_ - index)};
    }
    /// The elements before `end` that lie together in memory: from the start of their chunk, or of the
    /// view.
    std::span<const T> row_before(std::size_t end) const noexcept
    {
        const std::size_t at = first_ + end;
        const Window<T> window = rows_.window_of(at - 1);
        const std::size_t together = std::min(at - window.first, end);
        return {window.items + (at - window.first) - together, together};
    }

    /// How many elements at the starts of `a` and `b` lie in one place, in chunks that their vectors share,
    /// as a vector and its copy do until one of them is written: told from the tables of chunks, a chunk
    /// in a few steps, without a look at the elements.
    static std::size_t shared_at_start(const View& a, const View& b) noexcept
    {
        const Rows<T, kChunk>& x = a.rows_;
        const Rows<T, kChunk>& y = b.rows_;
        if (!x.chunks || !y.chunks || a.empty() || b.empty())
            return 0;
        const std::size_t x_end = a.first_ + a.size_;
        const std::size_t y_end = b.first_ + b.size_;
        std::size_t x_at = a.first_;
        std::size_t y_at = b.first_;
        std::uint32_t cx = x.chunk_of(x_at);
        std::uint32_t cy = y.chunk_of(y_at);
        std::size_t shared = 0;
        while (x.chunks[cx] == y.chunks[cy] && x_at - start_of(x, cx) == y_at - start_of(y, cy)) {
            if (x_at == start_of(x, cx)) {
                // Whole chunks that both lists hold in order, passed over together.
                const auto most = static_cast<std::uint32_t>(
                    same_chunks_on(x.chunks + cx, y.chunks + cy, std::min(x.count - cx, y.count - cy)));
                const std::uint32_t whole =
                    std::min(chunks_ending_by(x, cx, most, x_end), chunks_ending_by(y, cy, most, y_end));
                if (whole > 0) {
                    shared += x.ends[cx + whole - 1] - x_at;
                    x_at = x.ends[cx + whole - 1];
                    y_at = y.ends[cy + whole - 1];
                    cx += whole;
                    cy += whole;
                    if (cx == x.count || cy == y.count || x_at == x_end || y_at == y_end ||
                        x.chunks[cx] != y.chunks[cy])
                        break;
                }
            }
            const std::size_t x_to = std::min<std::size_t>(x.ends[cx], x_end);
            const std::size_t y_to = std::min<std::size_t>(y.ends[cy], y_end);
            shared += std::min(x_to - x_at, y_to - y_at);
            if (x_to != x.ends[cx] || y_to != y.ends[cy] || ++cx == x.count || ++cy == y.count)
                break;
            x_at = x_to;
            y_at = y_to;
        }
        return shared;
    }

    /// How many elements before the ends of `a` and `b` lie in one place, as `shared_at_start` tells.
    static std::size_t shared_at_end(const View& a, const View& b) noexcept
    {
        const Rows<T, kChunk>& x = a.rows_;
        const Rows<T, kChunk>& y = b.rows_;
        if (!x.chunks || !y.chunks || a.empty() || b.empty())
            return 0;
        std::size_t x_end = a.first_ + a.size_;
        std::size_t y_end = b.first_ + b.size_;
        std::uint32_t cx = x.chunk_of(x_end - 1);
        std::uint32_t cy = y.chunk_of(y_end - 1);
        std::size_t shared = 0;
        while (x.chunks[cx] == y.chunks[cy] && x_end - start_of(x, cx) == y_end - start_of(y, cy)) {
            if (x_end == x.ends[cx]) {
                // Whole chunks that both lists hold in order, passed over together.
                const auto most = static_cast<std::uint32_t>(
                    same_chunks_before(x.chunks + cx + 1, y.chunks + cy + 1, std::min(cx, cy) + 1));
                const std::uint32_t whole = std::min(chunks_back_beginning_from(x, cx, most, a.first_),
                                                     chunks_back_beginning_from(y, cy, most, b.first_));
                if (whole > 0) {
                    shared += x_end - start_of(x, cx + 1 - whole);
                    x_end = start_of(x, cx + 1 - whole);
                    y_end = start_of(y, cy + 1 - whole);
                    if (cx + 1 == whole || cy + 1 == whole || x_end == a.first_ || y_end == b.first_)
                        break;
                    cx -= whole;
                    cy -= whole;
                    if (x.chunks[cx] != y.chunks[cy])
                        break;
                }
            }
            const std::size_t x_from = std::max(start_of(x, cx), a.first_);
            const std::size_t y_from = std::max(start_of(y, cy), b.first_);
            shared += std::min(x_end - x_from, y_end - y_from);
            if (x_from != start_of(x, cx) || y_from != start_of(y, cy) || cx-- == 0 || cy-- == 0)
                break;
            x_end = x_from;
            y_end = y_from;
        }
        return shared;
    }

private:
    static std::size_t start_of(const Rows<T, kChunk>& rows, std::uint32_t chunk) noexcept
    {
        return chunk == 0 ? 0 : rows.ends[chunk - 1];
    }

    /// How many of the `most` chunks from `chunk` on end at or before `end`.
    static std::uint32_t chunks_ending_by(const Rows<T, kChunk>& rows, std::uint32_t chunk,
                                          std::uint32_t most, std::size_t end) noexcept
    {
        const std::uint32_t* const from = rows.ends + chunk;
        return static_cast<std::uint32_t>(std::upper_bound(from, from + most, end) - from);
    }
    /// How many of the `most` chunks back from `chunk` (itself the first) begin at or after `first`.
    static std::uint32_t chunks_back_beginning_from(const Rows<T, kChunk>& rows, std::uint32_t chunk,
                                                    std::uint32_t most, std::size_t first) noexcept
    {
        std::uint32_t low = 0;  // Of those back from `chunk`, the first `low` begin at or after `first`.
        std::uint32_t high = most;
        while (low < high) {
            const std::uint32_t mid = low + (high - low + 1) / 2;
            if (start_of(rows, chunk + 1 - mid) >= first)
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    }

    View(Rows<T, kChunk> rows, std::size_t first, std::size_t size) noexcept
        : rows_(rows), first_(first), size_(size)
    {
    }

    Rows<T, kChunk> rows_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace quorvel::chunked

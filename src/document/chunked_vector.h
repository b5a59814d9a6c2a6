#pragma once

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/chunk_sharing.h"
#include "document/chunk_spine.h"
#include "document/chunked_views.h"

namespace quorvel {

namespace chunked {

/// A byte of an element, `kAt` bytes into it, whose values from `kFirstFree` up the element never takes, as
/// those of a `bool` past 1: a vector that holds one such element in place tells in it what it holds, and
/// needs no byte beside it. An element has none unless its kind names one.
template <class T>
struct SpareByte {
    static constexpr bool kHas = false;
    static constexpr std::size_t kAt = 0;
    static constexpr std::uint8_t kFirstFree = 0;
};

/// The address of a vector's chunk or spine, `At` bytes into the room where it holds one element.
template <class T, std::size_t At>
struct FarRoom {
    std::byte before[At];
    union {
        Chunk<T>* chunk;
        Spine<T>* spine;
    };
};
template <class T>
struct FarRoom<T, 0> {
    union {
        Chunk<T>* chunk;
        Spine<T>* spine;
    };
};

}  // namespace chunked

/// A vector that copies share piece by piece: its elements lie in chunks of up to `kChunk`, each with a
/// count of its owners, so that a copy shares them all and a write to one element copies its chunk alone.
/// The runs of a block are kept so: a paragraph of a million formulas holds two million of them, and undo
/// keeps a copy of the document at every letter.
///
/// It holds up to one element in itself, where the address would be, and one byte that tells what it holds:
/// none, that one, one chunk, or the list of its chunks (the spine, which copies share too). That byte lies
/// beside the room, or, where the element has a byte whose values it leaves partly unused
/// (`chunked::SpareByte`), as a run's `bool` does, in the room itself, in that byte, so that the vector
/// takes no more room than one element.
/// The spine keeps, beside each chunk, how many elements lie in it and those before it, so that an element
/// is found from its index by a short search, most often at the chunk that its index names as though every
/// chunk were full. Inserting or erasing rewrites only the chunk of the place, splitting it where it is full
/// and joining it to a neighbour where it grows small, so that a run put in at the start of a long block
/// copies a chunk or two and leaves every later one shared. Where the byte that tells lies beside the room, a
/// member of this kind that is declared `[[no_unique_address]]` leaves the rest of its last word to the
/// members after it.
///
/// It reads and writes as `std::vector` does, but its iterators are an index with the room they read from,
/// and a view of it (`View`) stands where a `std::span` of elements would. Every access that can write, as
/// the elements of an iterator of a vector that is not constant are, first makes the chunk that holds the
/// element this vector's own.
template <class T, std::size_t kChunk>
class ChunkedVector {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved when the room grows");
    static_assert(kChunk >= 4 && kChunk <= std::numeric_limits<std::uint16_t>::max() &&
                      (kChunk & (kChunk - 1)) == 0,
                  "a chunk's counts are 16 bits, and an index guesses its chunk by a shift");
    static_assert(alignof(T) <= 8 && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "the elements follow a head of eight bytes");

    using Chunk = chunked::Chunk<T>;
    using Spine = chunked::Spine<T>;
    using Window = chunked::Window<T>;
    using Rows = chunked::Rows<T, kChunk>;
    static_assert(sizeof(Chunk) == 8);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;

    using const_iterator = chunked::ConstIterator<T, kChunk>;
    using iterator = chunked::Iterator<T, kChunk>;
    using View = chunked::View<T, kChunk>;

    ChunkedVector() noexcept {}
    ChunkedVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    explicit ChunkedVector(size_type count) { resize(count); }
    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    ChunkedVector(Iterator first, Sentinel last)
    {
        assign(std::move(first), std::move(last));
    }
    ChunkedVector(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    ChunkedVector(std::vector<T>&& values)
    {
        assign(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    }
    ChunkedVector(const ChunkedVector& other) { share(other); }
    ChunkedVector(ChunkedVector&& other) noexcept { take(other); }
    ChunkedVector& operator=(const ChunkedVector& other)
    {
        if (this != &other) {
            ChunkedVector copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ChunkedVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    // Most lists ended are empty, as those that packing has moved out of a node are: those end here, without
    // a call.
    ~ChunkedVector()
    {
        if (held() != Held::None)
            release();
    }

    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    void assign(Iterator first, Sentinel last)
    {
        // Made apart first, as the values may be this vector's own elements.
        ChunkedVector made;
        if constexpr (std::sized_sentinel_for<Sentinel, Iterator>)
            made.reserve(static_cast<size_type>(last - first));
        for (; first != last; ++first)
            made.emplace_back(*first);
        release();
        take(made);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    size_type size() const noexcept
    {
        switch (held()) {
        case Held::None: return 0;
        case Held::One: return 1;
        case Held::Chunk: return storage_.far.chunk->size;
        case Held::Spine: return storage_.far.spine->size;
        }
        return 0;
    }
    bool empty() const noexcept { return held() == Held::None || size() == 0; }
    size_type capacity() const noexcept
    {
        switch (held()) {
        case Held::None:
        case Held::One: return 1;
        case Held::Chunk: return storage_.far.chunk->capacity;
        case Held::Spine: return (storage_.far.spine->count - 1) * kChunk + last_chunk()->capacity;
        }
        return 0;
    }
    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }

    /// The bytes of the room asked for elsewhere, also where copies share it; 0 while the element is held in
    /// place.
    size_type allocated_bytes() const noexcept
    {
        switch (held()) {
        case Held::None:
        case Held::One: return 0;
        case Held::Chunk: return chunked::chunk_bytes<T>(storage_.far.chunk->capacity);
        case Held::Spine: {
            Spine* const spine = storage_.far.spine;
            return chunked::spine_bytes<T>(spine->room) +
                   (spine->count - 1) * chunked::chunk_bytes<T>(kChunk) +
                   chunked::chunk_bytes<T>(last_chunk()->capacity);
        }
        }
        return 0;
    }

    /// How many elements from the start this vector holds in the very chunks that `other` does, which are
    /// therefore alike: what two states of a long block share before an edit in one chunk of it.
    size_type shared_at_start(const ChunkedVector& other) const noexcept
    {
        if (const std::optional<size_type> shared = shared_as_held(other))
            return *shared;
        return View::shared_at_start(*this, other);
    }
    /// How many elements from the end this vector holds in the very chunks that `other` does: what two
    /// states of a long block share after an edit, also one that put elements in or took them out.
    size_type shared_at_end(const ChunkedVector& other) const noexcept
    {
        if (const std::optional<size_type> shared = shared_as_held(other))
            return *shared;
        return View::shared_at_end(*this, other);
    }

    /// Calls `apart(chunk, first, end)` for each chunk of this vector that `other` does not hold, in order,
    /// with the elements from `first` to `end` that lie in it and what names the chunk in any vector; none
    /// for an element held in place. The chunks that both hold from either end are passed over unread, so
    /// two states of a long block are told apart in time in proportion to the chunks between them.
    template <typename Apart>
    void for_each_chunk_apart(const ChunkedVector& other, Apart apart) const
    {
        const std::span<Chunk* const> mine = held_chunks();
        const std::span<Chunk* const> theirs = other.held_chunks();
        if (mine.data() == theirs.data() && mine.size() == theirs.size())
            return;
        const std::size_t first =
            chunked::same_chunks_on(mine.data(), theirs.data(), std::min(mine.size(), theirs.size()));
        const std::size_t last =
            chunked::same_chunks_before(mine.data() + mine.size(), theirs.data() + theirs.size(),
                                        std::min(mine.size(), theirs.size()) - first);
        const std::size_t mine_end = mine.size() - last;
        const std::size_t theirs_end = theirs.size() - last;
        if (first == mine_end)
            return;
        std::vector<Chunk*> between(theirs.begin() + static_cast<std::ptrdiff_t>(first),
                                    theirs.begin() + static_cast<std::ptrdiff_t>(theirs_end));
        std::ranges::sort(between);
        for (std::size_t chunk = first; chunk < mine_end; ++chunk) {
            if (std::ranges::binary_search(between, mine[chunk]))
                continue;
            const size_type end = held() == Held::Chunk ? size() : storage_.far.spine->ends()[chunk];
            const size_type start = chunk == 0 ? 0 : storage_.far.spine->ends()[chunk - 1];
            apart(static_cast<const void*>(mine[chunk]), start, end);
        }
    }

    const_iterator begin() const noexcept { return {rows(), 0}; }
    const_iterator end() const noexcept { return {rows(), size()}; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    iterator begin() noexcept { return {this, 0}; }
    iterator end() noexcept { return {this, size()}; }

    const T& operator[](size_type index) const noexcept { return rows()(index); }
    T& operator[](size_type index) { return writable(index); }
    const T& at(size_type index) const { return rows()(checked(index)); }
    T& at(size_type index) { return writable(index); }
    const T& front() const noexcept { return (*this)[0]; }
    T& front() { return writable(0); }
    const T& back() const noexcept { return (*this)[size() - 1]; }
    T& back() { return writable(size() - 1); }

    /// Makes room for `count` where one chunk holds them; a longer vector grows a chunk at a time.
    void reserve(size_type count)
    {
        if (held() == Held::Spine || count > kChunk || count <= capacity())
            return;
        regrow_chunk(count);
    }

    /// Gives back the room beyond the elements, unless other copies hold it too.
    void shrink_to_fit()
    {
        if (held() == Held::Chunk && !chunked::shared(storage_.far.chunk) &&
            storage_.far.chunk->capacity > size())
            regrow_chunk(size());
        else if (held() == Held::Spine && !chunked::shared(storage_.far.spine) &&
                 !chunked::shared(last_chunk()) && last_chunk()->capacity > last_chunk()->size)
            regrow_last_chunk(last_chunk()->size);
    }

    void clear() noexcept { release(); }

    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        // Made first, as an argument may be an element of this vector.
        T value(std::forward<Arguments>(arguments)...);
        switch (held()) {
        case Held::None:
            std::construct_at(place(), std::move(value));
            set_held(Held::One);
            return *place();
        case Held::One: regrow_chunk(2); break;
        case Held::Chunk:
            own_chunk();
            if (storage_.far.chunk->size == storage_.far.chunk->capacity) {
                if (storage_.far.chunk->capacity < kChunk)
                    regrow_chunk(std::min<size_type>(size_type{storage_.far.chunk->capacity} * 2, kChunk));
                else
                    start_spine();
            }
            break;
        case Held::Spine: make_room_at_end(); break;
        }
        Chunk* const chunk = held() == Held::Chunk ? storage_.far.chunk : last_chunk();
        T* const made = std::construct_at(chunk->items() + chunk->size, std::move(value));
        ++chunk->size;
        if (held() == Held::Spine) {
            ++storage_.far.spine->size;
            ++storage_.far.spine->ends()[storage_.far.spine->count - 1];
        }
        return *made;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    /// Adds the elements of `other` from `from` up to `to` at the end: those of its chunks that lie whole
    /// in that stretch by sharing the chunks, so that a write to one of them in either vector copies that
    /// chunk alone, and those of the chunks cut at the stretch's ends one by one. A long stretch of a
    /// vector thus follows another's elements in time in proportion to its chunks, not its elements.
    void append_shared(const ChunkedVector& other, size_type from, size_type to)
    {
        if (from >= to)
            return;
        if (&other == this || other.held() != Held::Spine) {
            for (size_type at = from; at < to; ++at)
                emplace_back(other[at]);
            return;
        }
        Spine* const theirs = other.storage_.far.spine;
        const Rows their_rows = other.rows();
        const std::uint32_t last = their_rows.chunk_of(to - 1);
        std::uint32_t chunk = their_rows.chunk_of(from);
        while (chunk <= last) {
            const size_type start = chunk == 0 ? 0 : theirs->ends()[chunk - 1];
            const size_type end = theirs->ends()[chunk];
            if (start < from || end > to) {
                Chunk* const cut = theirs->chunks()[chunk];
                for (size_type at = std::max(start, from); at < std::min(end, to); ++at)
                    emplace_back(static_cast<const T&>(cut->items()[at - start]));
                ++chunk;
                continue;
            }
            // The chunks after it that end within the stretch are shared along with it, in one step.
            std::uint32_t whole_end = chunk + 1;
            while (whole_end <= last && theirs->ends()[whole_end] <= to)
                ++whole_end;
            add_shared_chunks(theirs->chunks() + chunk, whole_end - chunk, theirs->count);
            chunk = whole_end;
        }
    }

    void pop_back()
    {
        switch (held()) {
        case Held::None: return;
        case Held::One:
            std::destroy_at(place());
            set_held(Held::None);
            return;
        case Held::Chunk:
            own_chunk();
            std::destroy_at(storage_.far.chunk->items() + --storage_.far.chunk->size);
            return;
        case Held::Spine: {
            own_spine();
            Spine* const spine = storage_.far.spine;
            Chunk*& last = spine->chunks()[spine->count - 1];
            chunked::own(last);
            std::destroy_at(last->items() + --last->size);
            --spine->size;
            --spine->ends()[spine->count - 1];
            if (last->size == 0) {
                chunked::release(last);
                --spine->count;
            }
            if (spine->count == 1)
                end_spine();
            return;
        }
        }
    }

    template <class... Arguments>
    iterator emplace(const_iterator position, Arguments&&... arguments)
    {
        const size_type index = position.index();
        if (index == size()) {
            emplace_back(std::forward<Arguments>(arguments)...);
            return {this, index};
        }
        std::vector<T> values;
        values.emplace_back(std::forward<Arguments>(arguments)...);
        put_in(index, values);
        return {this, index};
    }
    iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
    iterator insert(const_iterator position, T&& value) { return emplace(position, std::move(value)); }
    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    iterator insert(const_iterator position, Iterator first, Sentinel last)
    {
        const size_type index = position.index();
        // Copied first, as the values may be this vector's own elements.
        std::vector<T> values(std::move(first), std::move(last));
        if (index == size()) {
            for (T& value : values)
                emplace_back(std::move(value));
        } else if (!values.empty()) {
            put_in(index, values);
        }
        return {this, index};
    }
    iterator insert(const_iterator position, std::initializer_list<T> values)
    {
        return insert(position, values.begin(), values.end());
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_type from = first.index();
        const size_type to = last.index();
        if (from == to)
            return {this, from};
        if (to == size() && to - from <= kChunk) {
            for (size_type count = to - from; count > 0; --count)
                pop_back();
        } else {
            take_out(from, to);
        }
        return {this, from};
    }

    /// Calls `write` with the elements from `from` to `to`, a `std::span` of those in each chunk in order,
    /// each chunk made this vector's own once rather than once an element.
    template <class Write>
    void write_rows(size_type from, size_type to, Write write)
    {
        if (from >= to)
            return;
        checked(to - 1);
        switch (held()) {
        case Held::None: return;
        case Held::One: write(std::span<T>(place(), 1)); return;
        case Held::Chunk:
            own_chunk();
            write(std::span<T>(storage_.far.chunk->items() + from, to - from));
            return;
        case Held::Spine: break;
        }
        own_spine();
        Spine* const spine = storage_.far.spine;
        std::uint32_t chunk = rows().chunk_of(from);
        for (size_type start = chunk == 0 ? 0 : spine->ends()[chunk - 1]; start < to;
             start = spine->ends()[chunk++]) {
            const size_type lo = std::max(from, start) - start;
            const size_type hi = std::min<size_type>(to, spine->ends()[chunk]) - start;
            Chunk*& held = spine->chunks()[chunk];
            chunked::own(held);
            write(std::span<T>(held->items() + lo, hi - lo));
        }
    }

    /// Takes out the elements of `from` to `to` that `predicate` holds of, writing only the chunks that
    /// hold them; answers how many it took out.
    template <class Predicate>
    size_type erase_where(size_type from, size_type to, Predicate predicate)
    {
        if (from >= to)
            return 0;
        // The elements are read through before any chunk is written.
        const View view = *this;
        size_type at = from;
        while (at < to) {
            const std::span<const T> row = view.row_from(at);
            const auto end = row.begin() + static_cast<std::ptrdiff_t>(std::min(row.size(), to - at));
            const auto found = std::find_if(row.begin(), end, std::ref(predicate));
            at += static_cast<size_type>(found - row.begin());
            if (found != end)
                break;
        }
        if (at >= to)
            return 0;
        if (held() != Held::Spine) {
            if (held() == Held::One) {
                release();
                return 1;
            }
            own_chunk();
            return take_out_of_chunk_where(storage_.far.chunk, at, to, predicate);
        }
        own_spine();
        Spine* const spine = storage_.far.spine;
        const std::uint32_t first = rows().chunk_of(at);
        std::uint32_t chunk = first;
        size_type removed = 0;
        // Each chunk that holds one is written once; the ends, read as they were, tell where it lies.
        for (size_type start = first == 0 ? 0 : spine->ends()[first - 1]; chunk < spine->count && start < to;
             start = spine->ends()[chunk++]) {
            const size_type lo = std::max(from, start) - start;
            const size_type hi = std::min<size_type>(to, spine->ends()[chunk]) - start;
            Chunk*& held = spine->chunks()[chunk];
            T* const items = held->items();
            if (std::none_of(items + lo, items + hi, std::ref(predicate)))
                continue;
            chunked::own(held);
            removed += take_out_of_chunk_where(held, lo, hi, predicate);
        }
        const std::uint32_t last = chunk;
        std::uint32_t* const ends = spine->ends();
        for (std::uint32_t each = first, end = first == 0 ? 0 : ends[first - 1]; each < spine->count;
             ++each) {
            end = each < last ? end + spine->chunks()[each]->size
                              : static_cast<std::uint32_t>(ends[each] - removed);
            ends[each] = end;
        }
        spine->size -= removed;
        tidy_chunks(first, last);
        return removed;
    }
    void resize(size_type count)
    {
        if (size() > count)
            erase(cbegin() + static_cast<std::ptrdiff_t>(count), cend());
        reserve(count);
        while (size() < count)
            emplace_back();
    }
    void resize(size_type count, const T& value)
    {
        if (size() > count)
            erase(cbegin() + static_cast<std::ptrdiff_t>(count), cend());
        const T copy(value);
        reserve(count);
        while (size() < count)
            emplace_back(copy);
    }

    void swap(ChunkedVector& other) noexcept
    {
        ChunkedVector taken(std::move(other));
        other = std::move(*this);
        *this = std::move(taken);
    }
    friend void swap(ChunkedVector& left, ChunkedVector& right) noexcept { left.swap(right); }

    bool operator==(const ChunkedVector& other) const
    {
        const size_type count = size();
        if (count != other.size())
            return false;
        // Elements held in place or in one chunk lie in one row, read without a walk of the rows.
        if (held() != Held::Spine && other.held() != Held::Spine) {
            const T* const row = rows().row;
            const T* const other_row = other.rows().row;
            return row == other_row || std::equal(row, row + count, other_row);
        }
        const View mine = *this;
        const View others = other;
        for (size_type index = shared_at_start(other); index < count;) {
            // What both hold in the very same room is alike without a look at it.
            const std::span<const T> row = mine.row_from(index);
            const std::span<const T> other_row = others.row_from(index);
            const size_type together = std::min(row.size(), other_row.size());
            if (row.data() != other_row.data() &&
                !std::equal(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(together),
                            other_row.begin()))
                return false;
            index += together;
        }
        return true;
    }
    bool operator==(const std::vector<T>& other) const
    {
        return size() == other.size() && std::equal(begin(), end(), other.begin());
    }

    template <class Predicate>
    friend size_type erase_if(ChunkedVector& vector, Predicate predicate)
    {
        return vector.erase_where(0, vector.size(), std::move(predicate));
    }

private:
    friend const_iterator;
    friend iterator;
    friend View;

    enum class Held : std::uint8_t { None, One, Chunk, Spine };

    T* place() const noexcept
    {
        return std::launder(reinterpret_cast<T*>(const_cast<std::byte*>(storage_.place)));
    }
    Chunk* last_chunk() const noexcept { return storage_.far.spine->chunks()[storage_.far.spine->count - 1]; }

    /// The chunks that hold the elements, in order; none while they are held in place.
    std::span<Chunk* const> held_chunks() const noexcept
    {
        switch (held()) {
        case Held::None:
        case Held::One: return {};
        case Held::Chunk: return {&storage_.far.chunk, 1};
        case Held::Spine: return {storage_.far.spine->chunks(), storage_.far.spine->count};
        }
        return {};
    }

    Rows rows() const noexcept
    {
        switch (held()) {
        case Held::None: return {};
        case Held::One: return {place()};
        case Held::Chunk: return {storage_.far.chunk->items()};
        case Held::Spine: {
            Spine* const spine = storage_.far.spine;
            return {nullptr, spine->chunks(), spine->ends(), spine->count};
        }
        }
        return {};
    }

    size_type checked(size_type index) const
    {
        if (index >= size())
            throw std::out_of_range("ChunkedVector: index out of range");
        return index;
    }

    void own_chunk() { chunked::own(storage_.far.chunk); }
    void own_spine() { chunked::own(storage_.far.spine); }
    /// The element at `index`, which must be one: the room past the elements holds none, and what were
    /// written there, such as a run's text on a block of no runs, would never be ended.
    T& writable(size_type index)
    {
        checked(index);
        switch (held()) {
        case Held::None:
        case Held::One: return *place();
        case Held::Chunk: own_chunk(); return storage_.far.chunk->items()[index];
        case Held::Spine: {
            own_spine();
            Spine* const spine = storage_.far.spine;
            const std::uint32_t at = rows().chunk_of(index);
            Chunk*& chunk = spine->chunks()[at];
            chunked::own(chunk);
            return chunk->items()[index - (at == 0 ? 0 : spine->ends()[at - 1])];
        }
        }
        return *place();
    }

    /// Moves the elements into one chunk of room for `capacity`, no fewer than them, or back into place
    /// where they are one or none.
    void regrow_chunk(size_type capacity)
    {
        if (held() == Held::One && capacity > 1) {
            Chunk* const chunk = chunked::new_chunk<T>(capacity);
            std::construct_at(chunk->items(), std::move(*place()));
            std::destroy_at(place());
            chunk->size = 1;
            storage_.far.chunk = chunk;
            set_held(Held::Chunk);
            return;
        }
        if (held() == Held::None && capacity > 1) {
            storage_.far.chunk = chunked::new_chunk<T>(capacity);
            set_held(Held::Chunk);
            return;
        }
        if (held() != Held::Chunk)
            return;
        Chunk* const chunk = storage_.far.chunk;
        if (capacity <= 1) {
            const bool moving = !chunked::shared(chunk);
            const std::uint16_t count = chunk->size;
            if (count == 1)
                std::construct_at(place(), moving ? std::move(chunk->items()[0]) : T(chunk->items()[0]));
            chunked::release(chunk);
            set_held(count == 1 ? Held::One : Held::None);
            return;
        }
        storage_.far.chunk = chunked::copy_of(chunk, capacity, !chunked::shared(chunk));
        chunked::release(chunk);
    }
    void regrow_last_chunk(size_type capacity)
    {
        Chunk*& last = storage_.far.spine->chunks()[storage_.far.spine->count - 1];
        Chunk* const old = last;
        last = chunked::copy_of(old, capacity, !chunked::shared(old));
        chunked::release(old);
    }

    /// Turns the one chunk into the only one of a spine.
    void make_spine()
    {
        Spine* const spine = chunked::new_spine<T>(4);
        spine->chunks()[0] = storage_.far.chunk;
        spine->ends()[0] = storage_.far.chunk->size;
        spine->count = 1;
        spine->size = storage_.far.chunk->size;
        storage_.far.spine = spine;
        set_held(Held::Spine);
    }
    /// Turns the one full chunk into the first of a spine, with a second chunk after it.
    void start_spine()
    {
        make_spine();
        add_chunk();
    }
    /// Turns a spine of one chunk back into that chunk alone, or into nothing where that chunk is empty.
    void end_spine()
    {
        Spine* const spine = storage_.far.spine;
        if (spine->count == 0) {
            std::free(spine);
            set_held(Held::None);
            return;
        }
        Chunk* const chunk = spine->chunks()[0];
        std::free(spine);
        storage_.far.chunk = chunk;
        set_held(Held::Chunk);
    }
    void add_chunk()
    {
        chunked::grow_spine(storage_.far.spine, storage_.far.spine->count + 1);
        Spine* const spine = storage_.far.spine;
        spine->chunks()[spine->count] = chunked::new_chunk<T>(4);
        spine->ends()[spine->count] = static_cast<std::uint32_t>(spine->size);
        ++spine->count;
    }
    /// Puts `count` chunks that another vector holds after the last of this one's, sharing them. The chunk
    /// before them is given room for a whole chunk first, as every chunk of a spine but the last has. A
    /// vector that takes a stretch of another's over mostly goes on to hold about as many chunks as that one,
    /// `their_count`: its spine is given room for up to those, no more than twice what it then holds, so
    /// that the chunk added next does not move the whole spine.
    void add_shared_chunks(Chunk* const* chunks, std::uint32_t count, std::uint32_t their_count)
    {
        const std::uint32_t held_before =
            held() == Held::Spine ? storage_.far.spine->count : (held() == Held::None ? 0 : 1);
        const std::size_t needed = std::size_t{held_before} + count;
        const auto room = static_cast<std::uint32_t>(
            std::min<std::size_t>(std::max(needed, std::min<std::size_t>(their_count, 2 * needed)),
                                  std::numeric_limits<std::uint32_t>::max()));
        switch (held()) {
        case Held::None:
            storage_.far.spine = chunked::new_spine<T>(room);
            set_held(Held::Spine);
            break;
        case Held::One:
            regrow_chunk(kChunk);
            make_spine();
            break;
        case Held::Chunk: make_spine(); break;
        case Held::Spine: own_spine(); break;
        }
        if (Spine* const spine = storage_.far.spine; spine->count > 0) {
            Chunk*& before = spine->chunks()[spine->count - 1];
            if (before->size == 0) {
                // An empty last chunk, as one made for the next element, gives its place up.
                chunked::release(before);
                --spine->count;
            } else if (before->capacity < kChunk) {
                regrow_last_chunk(kChunk);
            }
        }
        chunked::grow_spine(storage_.far.spine, std::max(storage_.far.spine->count + count, room));
        Spine* const spine = storage_.far.spine;
        Chunk** const mine = spine->chunks();
        std::uint32_t* const ends = spine->ends();
        std::uint32_t held_count = spine->count;
        size_type size = spine->size;
        for (std::uint32_t at = 0; at < count; ++at) {
            Chunk* const chunk = chunks[at];
            if (chunk->size == 0)
                continue;
            chunk->owners.fetch_add(1, std::memory_order_relaxed);
            mine[held_count] = chunk;
            size += chunk->size;
            ends[held_count] = static_cast<std::uint32_t>(size);
            ++held_count;
        }
        spine->count = held_count;
        spine->size = size;
        if (held_count <= 1)
            end_spine();
    }
    void make_room_at_end()
    {
        own_spine();
        Spine* const spine = storage_.far.spine;
        Chunk*& last = spine->chunks()[spine->count - 1];
        chunked::own(last);
        if (last->size < last->capacity)
            return;
        if (last->capacity < kChunk)
            regrow_last_chunk(std::min<size_type>(size_type{last->capacity} * 2, kChunk));
        else
            add_chunk();
    }

    /// New chunks filled in order from the elements handed over, as evenly as the count of them allows,
    /// each with room for a whole chunk so that later insertions find it there.
    class Packing {
    public:
        explicit Packing(size_type total)
            : total_(total), chunks_(std::max<size_type>(1, (total + kChunk - 1) / kChunk))
        {
            made_.reserve(chunks_);
        }
        Packing(const Packing&) = delete;
        Packing& operator=(const Packing&) = delete;
        ~Packing()
        {
            for (Chunk* chunk : made_)
                chunked::release(chunk);
        }

        template <class Value>
        void add(Value&& value)
        {
            if (made_.empty() || made_.back()->size == wanted(made_.size() - 1))
                made_.push_back(chunked::new_chunk<T>(kChunk));
            Chunk* const chunk = made_.back();
            std::construct_at(chunk->items() + chunk->size, std::forward<Value>(value));
            ++chunk->size;
        }
        /// Those of `chunk` from `from` to `to`, moved where no copy holds it too.
        void add_from(Chunk* chunk, size_type from, size_type to)
        {
            const bool moving = !chunked::shared(chunk);
            for (T* item = chunk->items() + from; item != chunk->items() + to; ++item) {
                if (moving)
                    add(std::move(*item));
                else
                    add(static_cast<const T&>(*item));
            }
        }
        std::vector<Chunk*> take() { return std::exchange(made_, {}); }

    private:
        size_type wanted(size_type chunk) const
        {
            return total_ / chunks_ + (chunk < total_ % chunks_ ? 1 : 0);
        }

        size_type total_;
        size_type chunks_;
        std::vector<Chunk*> made_;
    };

    /// Puts `made` in the place of the spine's chunks from `first` to `last`, which it holds the elements of
    /// but for `added` more, and lets those go.
    void replace_chunks(std::uint32_t first, std::uint32_t last, std::vector<Chunk*> made,
                        std::ptrdiff_t added)
    {
        const auto count = static_cast<std::uint32_t>(made.size());
        chunked::grow_spine(storage_.far.spine, storage_.far.spine->count - (last - first) + count);
        Spine* const spine = storage_.far.spine;
        Chunk** const chunks = spine->chunks();
        std::uint32_t* const ends = spine->ends();
        for (std::uint32_t chunk = first; chunk < last; ++chunk)
            chunked::release(chunks[chunk]);
        const std::uint32_t after = spine->count - last;
        std::memmove(chunks + first + count, chunks + last, after * sizeof(Chunk*));
        std::memmove(ends + first + count, ends + last, after * sizeof(std::uint32_t));
        std::uint32_t end = first == 0 ? 0 : ends[first - 1];
        for (std::uint32_t chunk = 0; chunk < count; ++chunk) {
            chunks[first + chunk] = made[chunk];
            end += made[chunk]->size;
            ends[first + chunk] = end;
        }
        for (std::uint32_t chunk = first + count; chunk < first + count + after; ++chunk)
            ends[chunk] = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(ends[chunk]) + added);
        spine->count = first + count + after;
        spine->size = static_cast<size_type>(static_cast<std::ptrdiff_t>(spine->size) + added);
        if (spine->count <= 1)
            end_spine();
    }
    /// Moves the spine's ends from chunk `first` on by `added` elements.
    void shift_ends(std::uint32_t first, std::ptrdiff_t added) noexcept
    {
        Spine* const spine = storage_.far.spine;
        std::uint32_t* const ends = spine->ends();
        for (std::uint32_t chunk = first; chunk < spine->count; ++chunk)
            ends[chunk] = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(ends[chunk]) + added);
        spine->size = static_cast<size_type>(static_cast<std::ptrdiff_t>(spine->size) + added);
    }

    /// Puts `values` in before the element at `index`, which is one of this vector's: into its chunk
    /// where that has room, else in the place of that chunk, split.
    void put_in(size_type index, std::vector<T>& values)
    {
        const size_type added = values.size();
        if (held() == Held::One)
            regrow_chunk(2);
        if (held() == Held::Chunk) {
            Chunk* const chunk = storage_.far.chunk;
            if (chunk->size + added <= kChunk) {
                if (chunk->size + added > chunk->capacity)
                    regrow_chunk(std::min<size_type>(
                        std::max<size_type>(chunk->capacity * 2, chunk->size + added), kChunk));
                own_chunk();
                put_into_chunk(storage_.far.chunk, index, values);
                return;
            }
            make_spine();
        }
        own_spine();
        Spine* const spine = storage_.far.spine;
        const std::uint32_t at = rows().chunk_of(index);
        const size_type first = at == 0 ? 0 : spine->ends()[at - 1];
        Chunk*& chunk = spine->chunks()[at];
        if (chunk->size + added <= chunk->capacity ||
            (chunk->size + added <= kChunk && at + 1 == spine->count)) {
            if (chunk->size + added > chunk->capacity) {
                Chunk* const old = chunk;
                chunk = chunked::copy_of(
                    old,
                    std::min<size_type>(std::max<size_type>(old->capacity * 2, old->size + added), kChunk),
                    !chunked::shared(old));
                chunked::release(old);
            }
            chunked::own(chunk);
            put_into_chunk(chunk, index - first, values);
            shift_ends(at, static_cast<std::ptrdiff_t>(added));
            return;
        }
        Packing packing(chunk->size + added);
        packing.add_from(chunk, 0, index - first);
        for (T& value : values)
            packing.add(std::move(value));
        packing.add_from(chunk, index - first, chunk->size);
        replace_chunks(at, at + 1, packing.take(), static_cast<std::ptrdiff_t>(added));
    }
    /// Puts `values` into a chunk of this vector's own that has room for them, before its element `at`.
    static void put_into_chunk(Chunk* chunk, size_type at, std::vector<T>& values)
    {
        T* const items = chunk->items();
        const size_type size = chunk->size;
        const size_type added = values.size();
        // The elements after the place move up, the last ones into room not yet made.
        for (size_type from = size; from > at; --from) {
            T* const to = items + from - 1 + added;
            if (from - 1 + added >= size)
                std::construct_at(to, std::move(items[from - 1]));
            else
                *to = std::move(items[from - 1]);
        }
        for (size_type value = 0; value < added; ++value) {
            if (at + value >= size)
                std::construct_at(items + at + value, std::move(values[value]));
            else
                items[at + value] = std::move(values[value]);
        }
        chunk->size = static_cast<std::uint16_t>(size + added);
    }

    /// Takes out the elements from `from` to `to`, before the end: in their chunk where one holds them and
    /// keeps a quarter of its room; else the chunks they touch are made again of what they keep, with a
    /// neighbour where that is little.
    void take_out(size_type from, size_type to)
    {
        const size_type removed = to - from;
        if (held() == Held::One) {
            release();
            return;
        }
        if (held() == Held::Chunk) {
            own_chunk();
            take_out_of_chunk(storage_.far.chunk, from, to);
            return;
        }
        own_spine();
        Spine* const spine = storage_.far.spine;
        const Rows rows_now = rows();
        std::uint32_t first = rows_now.chunk_of(from);
        std::uint32_t last = rows_now.chunk_of(to - 1) + 1;
        const auto start_of = [&](std::uint32_t chunk) -> size_type {
            return chunk == 0 ? 0 : spine->ends()[chunk - 1];
        };
        size_type kept = (from - start_of(first)) + (spine->ends()[last - 1] - to);
        if (first + 1 == last && kept >= kChunk / 4) {
            Chunk*& chunk = spine->chunks()[first];
            chunked::own(chunk);
            const size_type start = start_of(first);
            take_out_of_chunk(chunk, from - start, to - start);
            shift_ends(first, -static_cast<std::ptrdiff_t>(removed));
            return;
        }
        // What is kept joins a neighbour where it is little, so that no chunk stays nearly empty.
        const size_type head_end = from - start_of(first);
        const size_type tail_from = to - start_of(last - 1);
        std::uint32_t before = first;
        std::uint32_t after = last;
        if (kept < kChunk / 4) {
            if (last < spine->count)
                ++after;
            else if (first > 0)
                --before;
        }
        for (std::uint32_t chunk = before; chunk < first; ++chunk)
            kept += spine->chunks()[chunk]->size;
        for (std::uint32_t chunk = last; chunk < after; ++chunk)
            kept += spine->chunks()[chunk]->size;
        std::vector<Chunk*> made;
        if (kept > 0) {
            Packing packing(kept);
            for (std::uint32_t chunk = before; chunk < first; ++chunk)
                packing.add_from(spine->chunks()[chunk], 0, spine->chunks()[chunk]->size);
            packing.add_from(spine->chunks()[first], 0, head_end);
            Chunk* const tail = spine->chunks()[last - 1];
            packing.add_from(tail, tail_from, tail->size);
            for (std::uint32_t chunk = last; chunk < after; ++chunk)
                packing.add_from(spine->chunks()[chunk], 0, spine->chunks()[chunk]->size);
            made = packing.take();
        }
        replace_chunks(before, after, std::move(made), -static_cast<std::ptrdiff_t>(removed));
    }
    /// Takes the elements from `from` to `to` out of a chunk of this vector's own.
    static void take_out_of_chunk(Chunk* chunk, size_type from, size_type to)
    {
        T* const items = chunk->items();
        std::move(items + to, items + chunk->size, items + from);
        std::destroy(items + chunk->size - (to - from), items + chunk->size);
        chunk->size = static_cast<std::uint16_t>(chunk->size - (to - from));
    }

    /// Takes the elements that `predicate` holds of from `from` to `to` out of a chunk of this vector's
    /// own; answers how many.
    template <class Predicate>
    static size_type take_out_of_chunk_where(Chunk* chunk, size_type from, size_type to, Predicate& predicate)
    {
        T* const items = chunk->items();
        T* const kept = std::remove_if(items + from, items + to, std::ref(predicate));
        const auto removed = static_cast<size_type>(items + to - kept);
        take_out_of_chunk(chunk, static_cast<size_type>(kept - items), to);
        return removed;
    }
    /// Makes the spine's chunks from `first` to `last` again where one of them has grown small, with a
    /// neighbour where they hold little, so that no chunk stays nearly empty.
    void tidy_chunks(std::uint32_t first, std::uint32_t last)
    {
        Spine* const spine = storage_.far.spine;
        Chunk** const chunks = spine->chunks();
        const bool small = std::any_of(chunks + first, chunks + last, [&](Chunk* chunk) {
            return chunk->size < kChunk / 4 && !(chunk == chunks[spine->count - 1] && chunk->size > 0);
        });
        if (!small)
            return;
        const auto held_in = [&](std::uint32_t from, std::uint32_t to) {
            return (to == 0 ? 0 : spine->ends()[to - 1]) - (from == 0 ? 0 : spine->ends()[from - 1]);
        };
        if (held_in(first, last) < kChunk / 4) {
            if (last < spine->count)
                ++last;
            else if (first > 0)
                --first;
        }
        std::vector<Chunk*> made;
        if (const size_type kept = held_in(first, last); kept > 0) {
            Packing packing(kept);
            for (std::uint32_t chunk = first; chunk < last; ++chunk)
                packing.add_from(chunks[chunk], 0, chunks[chunk]->size);
            made = packing.take();
        }
        replace_chunks(first, last, std::move(made), 0);
    }

    /// What this vector shares with `other` where how the two hold their elements tells it alone: all where
    /// they hold the very chunk or spine, nothing where they hold other chunks or not both a spine; none
    /// where each holds a spine of its own, whose chunks are to be compared.
    std::optional<size_type> shared_as_held(const ChunkedVector& other) const noexcept
    {
        if (held() == Held::Chunk && other.held() == Held::Chunk)
            return storage_.far.chunk == other.storage_.far.chunk ? size() : 0;
        if (held() != Held::Spine || other.held() != Held::Spine)
            return 0;
        if (storage_.far.spine == other.storage_.far.spine)
            return storage_.far.spine->size;
        return std::nullopt;
    }

    void share(const ChunkedVector& other)
    {
        switch (other.held()) {
        case Held::None: break;
        case Held::One: std::construct_at(place(), *other.place()); break;
        case Held::Chunk:
            storage_.far.chunk = other.storage_.far.chunk;
            storage_.far.chunk->owners.fetch_add(1, std::memory_order_relaxed);
            break;
        case Held::Spine:
            storage_.far.spine = other.storage_.far.spine;
            storage_.far.spine->owners.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        set_held(other.held());
    }
    void take(ChunkedVector& other) noexcept
    {
        // Read before the element is moved out, as its byte may be what tells.
        const Held taken = other.held();
        if (taken == Held::One) {
            std::construct_at(place(), std::move(*other.place()));
            std::destroy_at(other.place());
        } else {
            storage_ = other.storage_;
        }
        other.set_held(Held::None);
        set_held(taken);
    }
    void release() noexcept
    {
        switch (held()) {
        case Held::None: break;
        case Held::One: std::destroy_at(place()); break;
        case Held::Chunk: chunked::release(storage_.far.chunk); break;
        case Held::Spine: chunked::release(storage_.far.spine); break;
        }
        set_held(Held::None);
    }

    /// Whether what the vector holds is told by a byte of the room for one element, whose values that
    /// element never takes while it is held (`chunked::SpareByte`), rather than by a byte beside the room:
    /// a run of a block keeps it so, and a block's one run then takes no word beyond its own.
    static constexpr bool kToldInRoom = chunked::SpareByte<T>::kHas;
    static constexpr std::size_t kTagAt = chunked::SpareByte<T>::kAt;
    /// The values of that byte that tell what is held, from this one up by `Held`; those below are the
    /// element's own, and tell that it is held.
    static constexpr std::uint8_t kFirstTag = chunked::SpareByte<T>::kFirstFree;
    /// Where the address of the chunk or the spine lies in the room: past the word of the byte that tells,
    /// where one does.
    static constexpr std::size_t kFarAt = kToldInRoom ? sizeof(void*) : 0;
    static_assert(!kToldInRoom ||
                      (kTagAt < kFarAt && kFarAt + sizeof(void*) <= sizeof(T) && kFirstTag + 3 <= 0xff),
                  "the byte that tells lies before the address, and both in the room");

    Held held() const noexcept
    {
        if constexpr (kToldInRoom) {
            const auto tag = std::to_integer<std::uint8_t>(storage_.place[kTagAt]);
            return tag < kFirstTag ? Held::One : static_cast<Held>(tag - kFirstTag);
        } else {
            return held_;
        }
    }
    /// Notes what the vector holds. An element is made in place before its hold is noted, for its own
    /// byte then tells it.
    void set_held(Held held) noexcept
    {
        if constexpr (kToldInRoom) {
            if (held != Held::One)
                storage_.place[kTagAt] =
                    std::byte{static_cast<std::uint8_t>(kFirstTag + static_cast<std::uint8_t>(held))};
        } else {
            held_ = held;
        }
    }

    /// The room for one element, or in its place the address of the chunk or the spine.
    union Storage {
        alignas(T) std::byte place[sizeof(T)];
        chunked::FarRoom<T, kFarAt> far;
    };
    static_assert(sizeof(Storage) == std::max(sizeof(T), sizeof(void*)));
    static constexpr Storage nothing_held() noexcept
    {
        Storage storage{};
        if constexpr (kToldInRoom)
            storage.place[kTagAt] =
                std::byte{static_cast<std::uint8_t>(kFirstTag + static_cast<std::uint8_t>(Held::None))};
        return storage;
    }
    Storage storage_ = nothing_held();
    struct NoTag {};
    [[no_unique_address]] std::conditional_t<kToldInRoom, NoTag, Held> held_{};
};

}  // namespace quorvel

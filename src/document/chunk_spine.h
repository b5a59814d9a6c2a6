#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

/// Where the elements of a `ChunkedVector` lie: in chunks on the heap, each with its counts and its
/// owners ahead of its elements, and for a long vector in a spine that lists the chunks with where each
/// ends, so that an element is found from its index.
///
/// - `Chunk`, `Spine`: the two records, and the room they take (`chunk_bytes`, `spine_bytes`).
/// - `new_chunk`, `new_spine`, `grow_spine`: making them and growing the spine's room.
/// - `same_chunks_on`, `same_chunks_before`: how many chunks two lists hold alike from a place on or before
/// it.
/// - `Window`, `Rows`: reading an element by its index, wherever it lies.
namespace quorvel::chunked {

/// Elements on the heap, after their counts and their owners.
template <class T>
struct Chunk {
    std::atomic<std::uint32_t> owners{1};
    std::uint16_t size = 0;
    std::uint16_t capacity = 0;

    T* items() noexcept { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + sizeof(Chunk)); }
};

/// The chunks of a long vector, each but the last with room for a whole chunk's elements, and after them,
/// for each chunk, the elements up to its end.
template <class T>
struct Spine {
    std::atomic<std::uint32_t> owners{1};
    std::uint32_t count = 0;  ///< Of chunks.
    std::uint32_t room = 0;   ///< For chunks.
    std::size_t size = 0;     ///< Of elements.

    Chunk<T>** chunks() noexcept
    {
        return reinterpret_cast<Chunk<T>**>(reinterpret_cast<std::byte*>(this) + sizeof(Spine));
    }
    std::uint32_t* ends() noexcept
    {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::byte*>(this) + sizeof(Spine) +
                                                std::size_t{room} * sizeof(Chunk<T>*));
    }
};

template <class T>
constexpr std::size_t chunk_bytes(std::size_t capacity) noexcept
{
    return sizeof(Chunk<T>) + capacity * sizeof(T);
}

template <class T>
constexpr std::size_t spine_bytes(std::size_t room) noexcept
{
    return sizeof(Spine<T>) + room * (sizeof(Chunk<T>*) + sizeof(std::uint32_t));
}

template <class T>
inline Chunk<T>* new_chunk(std::size_t capacity)
{
    void* const room = ::operator new(chunk_bytes<T>(capacity));
    Chunk<T>* const chunk = std::construct_at(static_cast<Chunk<T>*>(room));
    chunk->capacity = static_cast<std::uint16_t>(capacity);
    return chunk;
}

template <class T>
inline Spine<T>* new_spine(std::uint32_t room)
{
    void* const bytes = std::malloc(spine_bytes<T>(room));
    if (!bytes)
        throw std::bad_alloc();
    Spine<T>* const spine = std::construct_at(static_cast<Spine<T>*>(bytes));
    spine->room = room;
    return spine;
}

/// Makes the spine's room hold `count` chunks at least.
template <class T>
inline void grow_spine(Spine<T>*& spine, std::uint32_t count)
{
    if (count <= spine->room)
        return;
    const auto room = static_cast<std::uint32_t>(
        std::min<std::size_t>(std::max<std::size_t>(std::size_t{spine->room} * 2, count),
                              std::numeric_limits<std::uint32_t>::max()));
    const std::uint32_t old_room = spine->room;
    void* const moved = std::realloc(spine, spine_bytes<T>(room));
    if (!moved)
        throw std::bad_alloc();
    Spine<T>* const grown = static_cast<Spine<T>*>(moved);
    // The ends follow the chunks' room, which has grown under them.
    std::byte* const ends = reinterpret_cast<std::byte*>(grown) + sizeof(Spine<T>);
    std::memmove(ends + std::size_t{room} * sizeof(Chunk<T>*),
                 ends + std::size_t{old_room} * sizeof(Chunk<T>*), grown->count * sizeof(std::uint32_t));
    grown->room = room;
    spine = grown;
}

/// Two lists of chunks are compared a stretch of this many at a time, as bytes, and within the stretch
/// that differs one by one. A chunk that two vectors hold is one record with one count of elements, so
/// the chunks found alike also hold their elements at the same places from where they begin.
inline constexpr std::size_t kChunksCompared = 64;

/// How many of the `most` chunks from `x` and `y` on are the very same, in order.
template <class T>
std::size_t same_chunks_on(Chunk<T>* const* x, Chunk<T>* const* y, std::size_t most) noexcept
{
    std::size_t same = 0;
    while (most - same >= kChunksCompared &&
           std::memcmp(x + same, y + same, kChunksCompared * sizeof(Chunk<T>*)) == 0)
        same += kChunksCompared;
    while (same < most && x[same] == y[same])
        ++same;
    return same;
}

/// How many of the `most` chunks before `x` and `y` are the very same, in order back from them.
template <class T>
std::size_t same_chunks_before(Chunk<T>* const* x, Chunk<T>* const* y, std::size_t most) noexcept
{
    std::size_t same = 0;
    while (most - same >= kChunksCompared &&
           std::memcmp(x - same - kChunksCompared, y - same - kChunksCompared,
                       kChunksCompared * sizeof(Chunk<T>*)) == 0)
        same += kChunksCompared;
    while (same < most && *(x - same - 1) == *(y - same - 1))
        ++same;
    return same;
}

/// The elements of one chunk, or of the one row: where they lie and which indices they hold.
template <class T>
struct Window {
    const T* items = nullptr;
    std::size_t first = 0;
    std::size_t end = 0;

    bool holds(std::size_t index) const noexcept { return index - first < end - first; }
    const T& operator[](std::size_t index) const noexcept { return items[index - first]; }
};

/// Where the elements lie: in one row, or in the chunks of a spine.
template <class T, std::size_t kChunk>
struct Rows {
    const T* row = nullptr;
    Chunk<T>* const* chunks = nullptr;
    const std::uint32_t* ends = nullptr;
    std::uint32_t count = 0;

    /// The chunk that holds `index`. A chunk holds `kChunk` at most, so it is no earlier than the one
    /// that the index names as though every chunk were full, and is that one or a neighbour unless many
    /// chunks before it were split.
    std::uint32_t chunk_of(std::size_t index) const noexcept
    {
        auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(index / kChunk, count - 1));
        for (const std::uint32_t near = std::min(chunk + 2, count - 1); chunk < near; ++chunk)
            if (ends[chunk] > index)
                return chunk;
        return static_cast<std::uint32_t>(std::upper_bound(ends + chunk, ends + count, index) - ends);
    }
    Window<T> window_of(std::size_t index) const noexcept
    {
        if (!chunks)
            return {row, 0, std::numeric_limits<std::size_t>::max()};
        const std::uint32_t chunk = chunk_of(index);
        const std::size_t first = chunk == 0 ? 0 : ends[chunk - 1];
        return {chunks[chunk]->items(), first, ends[chunk]};
    }
    const T& operator()(std::size_t index) const noexcept
    {
        return chunks ? window_of(index)[index] : row[index];
    }
    bool operator==(const Rows&) const = default;
};

}  // namespace quorvel::chunked

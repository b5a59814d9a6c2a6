#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "document/chunk_spine.h"

/// How copies of a `ChunkedVector` share its chunks and its spine: each counts its owners, a copy adds one,
/// and a write first makes what it writes its writer's own.
///
/// - `shared`: whether another owner holds it too.
/// - `release`: one owner lets go; the last ends the elements.
/// - `copy_of`: a chunk of the same elements, copied or moved.
/// - `own`: makes a chunk, or a spine, its holder's own before a write.
namespace quorvel::chunked {

template <class T>
inline bool shared(Chunk<T>* chunk) noexcept
{
    return chunk->owners.load(std::memory_order_acquire) > 1;
}
template <class T>
inline bool shared(Spine<T>* spine) noexcept
{
    return spine->owners.load(std::memory_order_acquire) > 1;
}

/// Lets go of one owner's share of a chunk; whoever lets go last ends its elements.
template <class T>
inline void release(Chunk<T>* chunk) noexcept
{
    if (chunk->owners.load(std::memory_order_acquire) > 1 &&
        chunk->owners.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    std::destroy_n(chunk->items(), chunk->size);
    ::operator delete(chunk);
}
template <class T>
inline void release(Spine<T>* spine) noexcept
{
    if (spine->owners.load(std::memory_order_acquire) > 1 &&
        spine->owners.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    for (std::uint32_t chunk = 0; chunk < spine->count; ++chunk)
        release(spine->chunks()[chunk]);
    std::free(spine);
}

/// A chunk of room for `capacity` holding copies of the elements of `from`, or those elements moved
/// where `from` is its vector's own.
template <class T>
inline Chunk<T>* copy_of(Chunk<T>* from, std::size_t capacity, bool moving)
{
    Chunk<T>* const chunk = new_chunk<T>(capacity);
    T* const from_items = from->items();
    T* const items = chunk->items();
    if (moving) {
        std::uninitialized_move_n(from_items, from->size, items);
    } else {
        try {
            std::uninitialized_copy_n(from_items, from->size, items);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
    }
    chunk->size = from->size;
    return chunk;
}

/// Makes `chunk` its holder's own, copying it first if another holder has it too.
template <class T>
inline void own(Chunk<T>*& chunk)
{
    if (shared(chunk)) {
        Chunk<T>* const copy = copy_of(chunk, chunk->capacity, false);
        release(std::exchange(chunk, copy));
    }
}

/// Makes `spine` its holder's own, sharing its chunks with the copies that hold it too.
template <class T>
inline void own(Spine<T>*& spine)
{
    if (!shared(spine))
        return;
    Spine<T>* const copy = new_spine<T>(spine->count);
    copy->count = spine->count;
    copy->size = spine->size;
    for (std::uint32_t chunk = 0; chunk < spine->count; ++chunk) {
        copy->chunks()[chunk] = spine->chunks()[chunk];
        copy->chunks()[chunk]->owners.fetch_add(1, std::memory_order_relaxed);
    }
    std::copy_n(spine->ends(), spine->count, copy->ends());
    release(std::exchange(spine, copy));
}

}  // namespace quorvel::chunked

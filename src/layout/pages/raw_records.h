#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// Records laid in raw memory: where one may begin, and reads that bring their memory in ahead of use.

namespace quorvel::flow {

/// Keeps a value read only so that the memory that holds it comes in: many such reads of one sweep are in
/// flight at once, where a prefetch is not always carried out.
template <typename Value>
void read_in(Value value)
{
    asm volatile("" : : "r"(value));
}

/// The first byte at or after `at` at which a record may begin.
template <typename Record>
std::size_t aligned(std::size_t at)
{
    static_assert(std::is_trivially_copyable_v<Record> &&
                  alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return (at + alignof(Record) - 1) / alignof(Record) * alignof(Record);
}

}  // namespace quorvel::flow

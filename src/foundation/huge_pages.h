#pragma once

#include <cstddef>

namespace quorvel {

/// Blocks this large or larger are mapped apart from the heap, as the program sets the allocator, and go
/// back to the system when freed.
inline constexpr std::size_t kBlocksOfTheirOwn = std::size_t{4} << 20;

/// Asks the system to back a buffer that is about to be filled with huge pages, as the faults on small ones
/// can cost more than the filling. Only a hint, and ignored for a buffer of less than a few megabytes.
void prefer_huge_pages(void* buffer, std::size_t bytes);

/// Gives back to the system the pages that the heap holds free, as it does once a large structure of many
/// small blocks has been freed: the allocator would otherwise keep them, among the blocks still in use.
void return_free_pages();

}  // namespace quorvel

#pragma once

#include <cstddef>
#include <vector>

#include <malloc.h>

namespace quorvel::test {

/// Bytes that the process has asked of the allocator and not given back, with what it keeps beside each.
inline std::size_t allocated()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Whether `allocated` sees a block asked for, which it does not where a sanitizer keeps the heap.
inline bool allocator_tells()
{
    const std::size_t before = allocated();
    const std::vector<char> block(1 << 16);
    return allocated() >= before + block.size();
}

}  // namespace quorvel::test

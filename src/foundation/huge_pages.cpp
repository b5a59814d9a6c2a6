#include "foundation/huge_pages.h"

#include <memory>

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel {

void prefer_huge_pages([[maybe_unused]] void* buffer, [[maybe_unused]] std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (std::align(kHugePage, kHugePage, buffer, bytes))
        madvise(buffer, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
}

void return_free_pages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace quorvel

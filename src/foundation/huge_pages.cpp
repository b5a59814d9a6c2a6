#include "foundation/huge_pages.h"

#include <memory>

#include <sys/mman.h>

namespace quorvel {

void prefer_huge_pages([[maybe_unused]] void* buffer, [[maybe_unused]] std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (std::align(kHugePage, kHugePage, buffer, bytes))
        madvise(buffer, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
}

}  // namespace quorvel

#include <clocale>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>

#include "app/shell/platform_hooks.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

/// What the allocator holds of the system: its heaps and the blocks it mapped apart.
std::size_t held_of_the_system()
{
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

TEST(PlatformHooks, GiveBackTheRoomOfLargeBlocksAfterALargerOneIsFreed)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    platform_pre_init();
    std::setlocale(LC_CTYPE, locale.c_str());
    // The text of a file of megabytes, read and freed once its document is made; then the room that an
    // array of a long table's plan leaves behind as it grows, and the array at its full size.
    {
        const std::vector<char> text(std::size_t{24} << 20, 'a');
    }
    for (const std::size_t bytes : {std::size_t{4} << 20, std::size_t{8} << 20, std::size_t{20} << 20}) {
        const std::size_t before = held_of_the_system();
        // The heap may lend it room freed before, which is held either way; room asked of the system is
        // given back.
        {
            const std::vector<char> room(bytes, 'b');
        }
        EXPECT_LT(held_of_the_system(), before + (1 << 20)) << bytes;
    }
}

}  // namespace
}  // namespace quorvel

#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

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

/// How many heaps the allocator keeps: one for the first thread, and one for each thread it gave its own.
std::size_t heaps_of_the_allocator()
{
    char* text = nullptr;
    std::size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    malloc_info(0, stream);
    std::fclose(stream);
    const std::string info(text, length);
    std::free(text);
    std::size_t heaps = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos;
         at = info.find("<heap nr=", at + 1))
        ++heaps;
    return heaps;
}

/// What the program does first, but for the locale, which other tests keep.
void pre_init_keeping_the_locale()
{
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    platform_pre_init();
    std::setlocale(LC_CTYPE, locale.c_str());
}

TEST(PlatformHooks, GiveBackTheRoomOfLargeBlocksAfterALargerOneIsFreed)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    pre_init_keeping_the_locale();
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

/// A document read on a thread of its own is made of the heap the window's thread uses, which grows by more
/// than a page at a time: below the program's break, not in a heap mapped for that thread alone.
TEST(PlatformHooks, AThreadTakesItsBlocksFromTheFirstThreadsHeap)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    pre_init_keeping_the_locale();
    // A heap that a thread ended before leaves is lent to the next thread whatever the bound.
    if (heaps_of_the_allocator() > 1)
        GTEST_SKIP() << "threads of earlier tests in this process were given heaps of their own";
    std::uintptr_t block = 0;
    std::thread([&block] {
        const auto part = std::make_unique<std::array<char, 256>>();
        block = reinterpret_cast<std::uintptr_t>(part.get());
    }).join();
    EXPECT_LT(block, reinterpret_cast<std::uintptr_t>(sbrk(0)));
}

}  // namespace
}  // namespace quorvel

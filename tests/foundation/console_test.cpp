#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "foundation/console.h"
#include "foundation/files.h"

namespace quorvel {
namespace {

TEST(Console, AStreamThatCannotBeWrittenCostsOnlyTheLine)
{
    // Every write to this device fails as a full disk does.
    const FileHandle full(std::fopen("/dev/full", "w"));
    ASSERT_TRUE(full);
    std::setvbuf(full.get(), nullptr, _IONBF, 0);
    EXPECT_NO_THROW(console_line(full.get(), "Exported: {}\n", std::string(100, 'x')));
    EXPECT_TRUE(std::ferror(full.get()));
}

}  // namespace
}  // namespace quorvel

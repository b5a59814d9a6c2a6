#include <filesystem>

#include "foundation/user_dirs.h"
#include "store/cache_pruning.h"
#include "store_fixture.h"

namespace quorvel {
namespace {

using CachePruning = StoreFixture;

TEST_F(CachePruning, CutsOnlyTheFoldersThatTheProgramWrites)
{
    // A cache directory may be one that the user chose, holding files of their own.
    const std::string own_pictures = dirs.write("cache/images/holiday.jpg", "mine");
    const std::string own_documents = dirs.write("cache/documents/letter.md", "mine too");
    const std::string body = dirs.write("cache/urls/body", "fetched");
    const std::string thumbnail = dirs.write("cache/thumbs/small.png", "tiny");

    prune_caches();

    EXPECT_TRUE(std::filesystem::exists(own_pictures));
    EXPECT_TRUE(std::filesystem::exists(own_documents));
    EXPECT_TRUE(std::filesystem::exists(body));  // well within its budget
    EXPECT_TRUE(std::filesystem::exists(thumbnail));
}

}  // namespace
}  // namespace quorvel

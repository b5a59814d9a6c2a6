#include <filesystem>

#include "foundation/user_dirs.h"
#include "store/cache_pruning.h"
#include "store_fixture.h"

namespace quorvel {
namespace {

using CachePruning = StoreFixture;

TEST_F(CachePruning, EmptiesTheOldPicturesAndLeavesWhatFitsItsBudget)
{
    const std::string old_picture = dirs.write("cache/images/old.jpg", "left by an earlier run");
    const std::string nested = dirs.write("cache/images/folder/inside.jpg", "not directly in the folder");
    const std::string document = dirs.write("cache/documents/letter.md", "well within its budget");
    const std::string body = dirs.write("cache/urls/body", "fetched");
    const std::string thumbnail = dirs.write("cache/thumbs/small.png", "tiny");

    prune_caches();

    EXPECT_FALSE(std::filesystem::exists(old_picture));
    EXPECT_TRUE(std::filesystem::exists(nested));
    for (const std::string& kept : {document, body, thumbnail})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

}  // namespace
}  // namespace quorvel

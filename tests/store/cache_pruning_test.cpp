#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/threads.h"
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

// The start's thread is given the cache folder, and goes on with it while the settings change under it, as a
// test's do at its end; the end of the program's threads waits for it.
TEST_F(CachePruning, TheStartsThreadKeepsToTheFolderItWasGiven)
{
    const std::string old_picture = dirs.write("cache/images/old.jpg", "left by an earlier run");
    prune_image_caches();
    {
        const test::ScopedUserDirs elsewhere;
        const std::string theirs = elsewhere.write("cache/images/theirs.jpg", "another run's");
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(old_picture) && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(std::filesystem::exists(theirs));
    }
    end_started_threads();
    EXPECT_FALSE(std::filesystem::exists(old_picture));
}

}  // namespace
}  // namespace quorvel

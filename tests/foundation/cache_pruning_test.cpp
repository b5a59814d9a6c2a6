/*
 * Prunes a fresh directory for each budget and keep list, then compares the names that survive.
 */
#include <chrono>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/cache_pruning.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

// Back-dates the modification time to give a file its age. Each file has 100 bytes, so budgets
// count in hundreds.
void add_file(const test::TempDir& dir, const char* name, std::chrono::days age)
{
    std::filesystem::last_write_time(dir.write(name, std::string(100, 'x')),
                                     std::chrono::file_clock::now() - age);
}

TEST(CachePruning, DeletesTheOldestFilesUntilTheRestFit)
{
    // Three files hold 300 bytes: a budget of 299 costs the oldest, and 150 costs two. In the last
    // row the kept file does not count, so the other 200 bytes fit.
    const struct {
        std::uint64_t budget;
        std::unordered_set<std::string> keep;
        std::vector<std::string> survivors;
    } cases[] = {
        {300, {}, {"folder", "middle", "new", "old"}},
        {299, {}, {"folder", "middle", "new"}},
        {150, {}, {"folder", "new"}},
        {0, {}, {"folder"}},
        {0, {"old"}, {"folder", "old"}},
        {200, {"new"}, {"folder", "middle", "new", "old"}},
    };
    for (const auto& [budget, keep, survivors] : cases) {
        const test::TempDir dir;
        add_file(dir, "new", std::chrono::days(1));
        add_file(dir, "old", std::chrono::days(3));
        add_file(dir, "middle", std::chrono::days(2));
        add_file(dir, "folder/nested", std::chrono::days(9));

        prune_cache_dir(dir.path(), budget, keep);
        EXPECT_EQ(dir.names(), survivors) << budget;
        // The nested file is the oldest, yet stays at every budget.
        EXPECT_EQ(dir.names("folder").size(), 1u) << budget;
    }
}

}  // namespace
}  // namespace quorvel

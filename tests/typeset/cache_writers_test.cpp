#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/cache_pruning.h"
#include "store/object_store.h"
#include "support/scoped_user_dirs.h"
#include "support/system_call_filters.h"
#include "typeset/images/image_decoding.h"
#include "typeset/images/remote_images.h"
#include "typeset/images/thumbnails.h"

// Every writer of the caches puts its files in place through siblings of the program's naming, so that what a
// kill leaves halfway is known for what it is and cleared by the next start.

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;

constexpr int kSide = 40;

RgbaBitmap picture(std::uint8_t shade)
{
    RgbaBitmap bitmap{.width = kSide, .height = kSide};
    for (int i = 0; i < kSide * kSide; ++i)
        bitmap.bytes.insert(bitmap.bytes.end(), {shade, static_cast<std::uint8_t>(255 - shade), 90, 255});
    return bitmap;
}

/// Every file below the cache directory, by its path there.
std::vector<std::string> cache_files(const test::ScopedUserDirs& dirs)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cache_dir(), error))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), dirs.path()).string());
    return files;
}

/// What a start does to the caches, on the thread that the start gives it.
void start_again()
{
    prune_caches();
}

struct CacheWriter {
    const char* what;
    std::function<bool()> write;
};

class CacheWriters : public testing::Test {
protected:
    std::vector<CacheWriter> writers() const
    {
        return {
            {"a thumbnail", [this] { return save_thumb(thumb_path(), picture(10).view()); }},
            {"a cached body", [] { return store_remote_image("https://example.org/a.png", body()); }},
            {"an object", [] { return !object_put(std::string(100'000, 'o')).empty(); }},
        };
    }

    std::string thumb_path() const { return thumb_cache_path(source, 128); }

    static std::string body() { return std::string(100'000, 'b'); }

    test::ScopedUserDirs dirs;
    const std::string source = dirs.write("pictures/source.bmp", "stands for the picture");
};

// A kill during the write of a named sibling leaves half of it, one between a whole sibling's link and its
// rename leaves all of it; either way it is gone once the next start has cleared the caches, and so is
// every other sibling of the dead writer.
TEST_F(CacheWriters, AKillWhileACacheFileIsWrittenLeavesNothingAfterTheNextStart)
{
    struct Moment {
        const char* name;
        bool unnamed_refused;
        std::function<bool()> kill;
    };
    const Moment moments[] = {
        {"while the sibling is written", true,
         [] { return test::break_system_call(SYS_write, SECCOMP_RET_KILL_PROCESS); }},
        {"before the sibling is renamed", false,
         [] {
             return test::kill_at_system_call(SYS_rename) && test::kill_at_system_call(SYS_renameat) &&
                    test::kill_at_system_call(SYS_renameat2);
         }},
    };
    for (const CacheWriter& writer : writers()) {
        for (const Moment& moment : moments) {
            const auto killed_halfway = [&] {
                if (moment.unnamed_refused && !test::refuse_unnamed_files())
                    return false;
                return moment.kill() && writer.write();
            };
            EXPECT_EXIT(std::_Exit(killed_halfway() ? 0 : 1), testing::KilledBySignal(SIGSYS), "")
                << writer.what << ' ' << moment.name;
            EXPECT_THAT(cache_files(dirs), testing::Not(IsEmpty())) << writer.what << ' ' << moment.name;
            start_again();
            EXPECT_THAT(cache_files(dirs), IsEmpty()) << writer.what << ' ' << moment.name;
        }
    }
}

// Two processes that make the same thumbnail at once each write a sibling of their own, so each of them
// reads back a whole picture, whichever of the two it is.
TEST_F(CacheWriters, TwoProcessesMakingOneThumbnailBothEndWithAWholeFile)
{
    constexpr int kRounds = 200;
    const auto make_and_read_back = [this](std::uint8_t shade) {
        const RgbaBitmap pixels = picture(shade);
        for (int round = 0; round < kRounds; ++round) {
            if (!save_thumb(thumb_path(), pixels.view()))
                return false;
            const DecodedImage read = load_rgba(thumb_path());
            if (!read || read.width != kSide || read.height != kSide)
                return false;
        }
        return true;
    };
    std::vector<pid_t> writers;
    for (const std::uint8_t shade : {std::uint8_t{20}, std::uint8_t{200}}) {
        const pid_t child = ::fork();
        if (child == 0)
            std::_Exit(make_and_read_back(shade) ? 0 : 1);
        ASSERT_GT(child, 0);
        writers.push_back(child);
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer read back a torn thumbnail";
    }
    EXPECT_THAT(cache_files(dirs), testing::ElementsAre(fs::relative(thumb_path(), dirs.path()).string()));
}

}  // namespace
}  // namespace quorvel

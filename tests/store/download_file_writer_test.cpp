/*
 * Takes downloads through begin, append and finish, and checks the saved name, the bytes and what
 * remains on disk after a failure. A file appears in the target folder only when finish succeeds,
 * and a download whose write failed cannot be continued. The last test covers copy_to_new_file on
 * its own.
 */
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/download_file_writer.h"
#include "store/store_fixture.h"

namespace quorvel {
namespace {

class DownloadWriter : public StoreFixture {
protected:
    bool begin(std::string_view name) { return file.begin(name, &error, dirs.path("in")); }

    DownloadFile file;
    std::string error;
};

TEST_F(DownloadWriter, NeverTakesTheNameOfAnExistingFile)
{
    for (const char* taken : {"in/a.pdf", "in/a (1).pdf", "in/b.tar.gz", "in/README/inner"})
        dirs.write(taken, "old");
    // The number goes before the last extension, and counting goes on past taken names: a.pdf and
    // a (1).pdf exist, so a (2).pdf is used. README is taken by a folder, which counts too. The
    // last name must not lead out of the target folder.
    for (const auto& [given, saved] : {std::pair<std::string, std::string>{"a.pdf", "a (2).pdf"},
                                       {"b.tar.gz", "b.tar (1).gz"},
                                       {"README", "README (1)"},
                                       {"../\xFF", "__"}}) {
        // One DownloadFile serves all four downloads in turn, and an empty append is accepted
        // without ending the data.
        ASSERT_TRUE(begin(given) && file.append("ne", &error) && file.append("", &error) &&
                    file.append("w", &error) && file.finish(&error))
            << error;
        EXPECT_EQ(file.name(), saved);
        EXPECT_EQ(file.path(), dirs.path("in/" + saved));
        EXPECT_EQ(dirs.read("in/" + saved), "new");
    }
    EXPECT_EQ(dirs.read("in/a.pdf"), "old");
    // Four entries were there before and four downloads were added.
    EXPECT_EQ(dirs.names("in").size(), 8u);
}

TEST_F(DownloadWriter, LeavesNothingOfAnAbandonedDownload)
{
    {
        DownloadFile abandoned;
        // The second begin drops what the first had started, so one file remains, and the
        // destructor removes that one. The error pointer may be null.
        ASSERT_TRUE(abandoned.begin("a", nullptr) && abandoned.begin("b", nullptr));
        EXPECT_EQ(dirs.names("data/downloads").size(), 1u);
    }
    EXPECT_EQ(dirs.names("data/downloads"), Texts{});
}

TEST_F(DownloadWriter, FailsWhenOnlyTheCloseFindsTheDiskFull)
{
    // The append runs while there is still room and succeeds; the shortage shows only when finish
    // flushes the data.
    ASSERT_TRUE(begin("a") && file.append(too_much(), &error));
    EXPECT_FALSE(test::on_full_disk([&] { return file.finish(&error); }));
    EXPECT_EQ(error, "could not flush downloaded data");
    EXPECT_EQ(dirs.names("in"), Texts{});
}

TEST_F(DownloadWriter, DoesNotRecoverFromAFailedWrite)
{
    ASSERT_TRUE(begin("a"));
    EXPECT_FALSE(test::on_full_disk([&] { return file.append(std::string(1 << 20, 'x'), &error); }));
    EXPECT_EQ(error, "could not write downloaded data");
    // There is room again here, but the failed write left the data incomplete, so both append and
    // finish must keep failing.
    EXPECT_FALSE(file.append("x", &error));
    EXPECT_FALSE(file.finish(&error));
    EXPECT_EQ(dirs.names("in"), Texts{});
}

TEST_F(DownloadWriter, GivesAReasonOnlyWhereThereIsOne)
{
    // Nothing was begun, so both calls fail and leave the error text as it was.
    EXPECT_FALSE(file.append("x", &error) || file.finish(&error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(file.begin("a", &error, dirs.unwritable_path()));
    EXPECT_EQ(error, "cannot create Downloads directory");

    ASSERT_TRUE(begin("a"));
    // Removing the folder after begin makes the final step in finish fail, and the system's own
    // reason is added to the message.
    std::filesystem::remove_all(dirs.path("in"));
    EXPECT_FALSE(file.finish(&error));
    EXPECT_EQ(error, "could not save download: No such file or directory");
}

TEST_F(DownloadWriter, TheFallbackCopyTellsATakenNameFromAFullDisk)
{
    const std::string source = dirs.write("source", too_much());
    const std::string copy = dirs.path("copy");
    EXPECT_EQ(test::on_full_disk([&] { return copy_to_new_file(source, copy); }), std::errc::file_too_large);
    EXPECT_EQ(dirs.names(), Texts{"source"});
    // The result is an error code, so false means that the copy succeeded. Repeating the copy then
    // reports the name as taken.
    EXPECT_FALSE(copy_to_new_file(source, copy));
    EXPECT_EQ(copy_to_new_file(source, copy), std::errc::file_exists);
    EXPECT_EQ(dirs.read("copy"), too_much());
}

}  // namespace
}  // namespace quorvel

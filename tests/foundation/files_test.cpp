/*
 * Checks file reading, closing, queries and time stamps on real files in temporary directories.
 * Devices, a pipe and links stand in for failures that ordinary files do not show. Each failed
 * read must give a status, a message and no bytes, so a caller cannot mistake part of a file for
 * the whole.
 */
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/files.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using namespace std::literals;
using test::TempDir;

TEST(ReadFile, ReadsEveryByteUpToTheCap)
{
    const TempDir dir;
    for (const std::string& bytes : {""s, "a\0b\r\n"s, std::string(100'000, 'x') + "end"}) {
        // The cap equals the size, so a file that exactly fills it must still be read, even an
        // empty one with a cap of 0.
        const FileContents contents = read_file(dir.write("file", bytes), bytes.size());
        EXPECT_TRUE(contents) << contents.error;
        EXPECT_EQ(contents.bytes, bytes);
    }
}

TEST(ReadFile, TellsWhyItFailed)
{
    const TempDir dir;
    const std::string small = dir.write("small", "abc");
    // Opening a pipe to read normally waits for a writer, and none comes here; a read that waited
    // would hang the test.
    ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), S_IRWXU), 0);
    std::filesystem::create_symlink("loop", dir.path("loop"));

    // With a cap of 4, five bytes are too many. A C call would end the path with the NUL at
    // "small" and find that file, so such a path must count as missing.
    const std::pair<std::string, ReadStatus> cases[] = {
        {"", ReadStatus::Missing},
        {dir.path("absent"), ReadStatus::Missing},
        {small + "/below", ReadStatus::Missing},
        {small + "\0.png"s, ReadStatus::Missing},
        {dir.path(), ReadStatus::Unreadable},
        {dir.path("pipe"), ReadStatus::Unreadable},
        {dir.path("loop"), ReadStatus::Unreadable},
        {"/dev/zero", ReadStatus::Unreadable},
        {dir.write("large", "abcde"), ReadStatus::TooLarge},
        {"/proc/self/status", ReadStatus::TooLarge},  // Claims to be empty.
    };
    for (const auto& [path, status] : cases) {
        const FileContents contents = read_file(path, 4);
        EXPECT_EQ(contents.status, status) << path;
        EXPECT_EQ(contents.bytes, "") << path;
        EXPECT_NE(contents.error, "") << path;
    }
}

TEST(ReadFile, ReadsOnlyTheHeadWhenAsked)
{
    const TempDir dir;
    const std::string path = dir.write("file", "abcdef");
    // Here the limit cuts the result, where read_file would fail with TooLarge.
    EXPECT_EQ(read_file_head(path, 4).bytes, "abcd");
    EXPECT_EQ(read_file_head(path, 512).bytes, "abcdef");
}

TEST(CloseFile, ReportsBufferedBytesThatFoundNoRoom)
{
    const TempDir dir;
    for (const auto& [path, stored] : {std::pair{dir.path("file"), true}, {"/dev/full", false}}) {
        FileHandle file = open_file(path, "wb");
        ASSERT_TRUE(file) << path;
        // The four bytes fit the stream's buffer, so writing succeeds even on the full device. The
        // error appears only when closing flushes them, which is why the result of close_file
        // matters.
        ASSERT_NE(std::fputs("text", file.get()), EOF);
        EXPECT_EQ(close_file(std::move(file)), stored) << path;
    }
}

TEST(FileQueries, TellFilesFromDirectoriesThroughLinks)
{
    const TempDir dir;
    std::filesystem::create_symlink(dir.write("file", "abc"), dir.path("link"));
    std::filesystem::create_symlink("absent", dir.path("broken"));
    dir.make_dir("Folder");

    EXPECT_TRUE(file_exists(dir.path("link")));
    EXPECT_FALSE(directory_exists(dir.path("link")));
    EXPECT_TRUE(directory_exists(dir.path("Folder")));
    EXPECT_FALSE(file_exists(dir.path("Folder")));
    EXPECT_TRUE(path_exists(dir.path("Folder")));
    // path_exists follows the link to its absent target, while name_taken sees the link itself,
    // which still occupies the name.
    EXPECT_FALSE(path_exists(dir.path("broken")));
    EXPECT_TRUE(name_taken(dir.path("broken")));
    EXPECT_TRUE(name_taken(dir.path("Folder")));
    EXPECT_FALSE(name_taken(dir.path("absent")));
    // Capitals sort before small letters, and the broken link is listed too.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Folder", "broken", "file", "link"}));
}

TEST(FileQueries, TouchingBringsTheStampUpToNow)
{
    const TempDir dir;
    const std::string path = dir.write("file", "abc");
    // 1500 ms after the epoch is 1'500'000'000 ns, so a stamp cut to whole seconds would fail.
    std::filesystem::last_write_time(path,
                                     std::chrono::file_clock::from_sys(std::chrono::sys_days{} + 1500ms));
    EXPECT_EQ(file_stamp(path), (FileStamp{.size = 3, .modified_ns = 1'500'000'000}));

    ASSERT_TRUE(touch_file(path));
    EXPECT_NEAR(file_stamp(path)->modified_seconds(), std::time(nullptr), 60);
    EXPECT_FALSE(touch_file(dir.path("absent")));
}

}  // namespace
}  // namespace quorvel

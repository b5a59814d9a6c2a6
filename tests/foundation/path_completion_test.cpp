/*
 * Checks how a typed path is expanded and completed against real files in temporary directories.
 * HOME and QUORVEL_SOURCE are set through scoped helpers, because the code under test finds its
 * directories through them.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "foundation/path_completion.h"
#include "support/scoped_env.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(PathCompletion, ExpandsOnlyTheUsersOwnTilde)
{
    const test::ScopedEnv home("HOME", "/home/ada");
    EXPECT_EQ(expand_user_path("~"), "/home/ada");
    EXPECT_EQ(expand_user_path("~/a"), "/home/ada/a");
    EXPECT_EQ(expand_user_path("~bob/a"), "~bob/a");
    // With HOME unset there is nothing to put in place of the tilde, so the path stays as typed.
    home.set(std::nullopt);
    EXPECT_EQ(expand_user_path("~/a"), "~/a");
}

TEST(PathCompletion, KeepsTheTypedFormAndHidesDotFiles)
{
    const test::TempDir dir;
    const test::ScopedEnv home("HOME", dir.path());
    for (const char* name : {"a/inner", "a.txt", "Apple", ".hidden"})
        dir.write(name, "");
    std::filesystem::create_directory_symlink(dir.path("a"), dir.path("link"));

    // The order is by byte: capitals come before small letters, and "." before "/", which puts
    // "a.txt" ahead of "a/". Links to directories also get the slash.
    EXPECT_THAT(path_candidates("~"), ElementsAre("~/Apple", "~/a.txt", "~/a/", "~/link/"));
    EXPECT_THAT(path_candidates("~/a"), ElementsAre("~/a.txt", "~/a/"));
    EXPECT_THAT(path_candidates("~/."), ElementsAre("~/.hidden"));
    EXPECT_THAT(path_candidates("~/missing/"), IsEmpty());
}

TEST(PathCompletion, TriesARelativePathInTheDataAndSourceDirectories)
{
    const test::ScopedUserDirs dir;
    dir.write("installed/shelf/one", "");
    dir.write("source/shelf/other", "");
    set_data_dir(dir.path("installed"), "test");
    const test::ScopedEnv source("QUORVEL_SOURCE", dir.path("source"));

    // Both directories hold a match for "shelf/o", but the installed one is tried first and its
    // result ends the search. The source directory answers only when the first has nothing.
    EXPECT_THAT(path_candidates("shelf/o"), ElementsAre("shelf/one"));
    EXPECT_THAT(path_candidates("shelf/ot"), ElementsAre("shelf/other"));
    EXPECT_THAT(path_candidates("/shelf/o"), IsEmpty());
}

}  // namespace
}  // namespace quorvel

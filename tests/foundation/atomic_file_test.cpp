/*
 * Runs the atomic replacement and new-file functions on real temporary folders, then checks
 * content, exact folder listings and reported failures. Failures and kills come from system call
 * filters. A filter cannot be taken off again, so it is set in the child process of a death test,
 * while the parent, which has none, inspects what the child left on disk. The child passes its
 * verdict on by exit code, 0 if its whole chain of conditions held and 1 if not, or by dying of
 * SIGSYS. The later tests plant siblings under chosen writers and check which of them a cleanup
 * removes, so they depend on the naming scheme that the tests of writer_of_sibling pin down.
 */
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/atomic_file.h"
#include "foundation/temporary_siblings.h"
#include "foundation/utf8.h"
#include "support/ended_process.h"
#include "support/system_call_filters.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::break_system_call;
using test::ended_process;
using test::kill_at_system_call;
using test::kill_at_write_over;
using test::refuse_links;
using test::refuse_unnamed_files;
using test::TempDir;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

TEST(AtomicFile, CreatesDirectoriesAndReplacesTheWholeContent)
{
    const TempDir dir;
    // The s suffix keeps the bytes after the NUL, nine in this case. The contents shrink from 9
    // bytes to 1 to 0, so a rewrite in place that did not truncate would leave a tail of the
    // longer one and fail the comparison. The first round also has to make a and a/b.
    for (const std::string& data : {"one\r\n\0two"s, "1"s, ""s}) {
        EXPECT_TRUE(write_file_atomic(dir.path("a/b/file"), data));
        EXPECT_EQ(dir.read("a/b/file"), data);
        // The listing must match exactly, so a leftover sibling fails here even if the content is
        // right.
        EXPECT_THAT(dir.names("a/b"), ElementsAre("file"));
    }
}

// A sibling's name takes only the beginning of a long one, cut where a character begins, so that a file is
// replaced whatever name the file system took for it.
TEST(AtomicFile, ReplacesAFileWhoseNameIsAsLongAsAFileSystemTakes)
{
    const TempDir dir;
    std::string accented;
    // The letter takes two bytes in UTF-8, so the loop stops at 254 bytes, or 127 characters: one
    // more would make 256. Cutting such a name after an odd number of bytes would split a
    // character, which the check for valid UTF-8 below would catch.
    while (accented.size() + 2 <= 255)
        accented += "é";
    for (const std::string& name : {std::string(255, 'n'), accented}) {
        // The first round creates the file and the second replaces it, so both ways are tried with
        // a name that leaves no room for a suffix.
        for (const std::string& data : {"one"s, "two"s})
            EXPECT_TRUE(write_file_atomic(dir.path(name), data)) << name;
        EXPECT_EQ(dir.read(name), "two");
        EXPECT_THAT(dir.names(), ElementsAre(name));
        // Clears the folder for the next name, whose listing must show that name alone.
        fs::remove(dir.path(name));

        // The sibling's name is also checked directly, since writing may never show it in the
        // folder. However much of the target's name is cut, the part that tells the writer must
        // survive whole, or a cleanup could not judge the file.
        const SiblingWriter writer = this_writer();
        const std::string sibling = fs::path(temporary_sibling_name(dir.path(name), writer, 7)).filename();
        EXPECT_LE(sibling.size(), 255u);
        EXPECT_TRUE(is_valid_utf8(sibling)) << sibling;
        EXPECT_EQ(writer_of_sibling(sibling), writer) << sibling;
    }
}

TEST(AtomicFileDeathTest, KeepsTheOldFileWhenWritingSyncingOrClosingFails)
{
    const TempDir dir;
    const std::string target = dir.write("file", "old");
    for (std::uint32_t call : {SYS_write, SYS_fsync, SYS_close}) {
        // If the filter cannot be set, && stops there and the child exits with 1, so the test
        // cannot pass without the failure it is about. _Exit ends the child without running exit
        // handlers under a broken system call. The pattern accepts the target's path or a
        // sibling's, since either may be the one named in the complaint.
        EXPECT_EXIT(std::_Exit(break_system_call(call) && !write_file_atomic(target, "new") ? 0 : 1),
                    testing::ExitedWithCode(0),
                    "quorvel: cannot write .*/file(\\.quorvel-[0-9a-f]+-[0-9]+-[0-9]+\\.tmp)?\n")
            << call;
        EXPECT_EQ(dir.read("file"), "old") << call;
        EXPECT_THAT(dir.names(), ElementsAre("file")) << call;
    }
}

TEST(AtomicFile, SaysWhyATargetCannotBeWrittenAndLeavesNothingBehind)
{
    const TempDir dir;
    // Returns what one failed write put on standard error. Each capture must be ended before the
    // next begins, which the helper sees to by doing both.
    const auto complaint_about = [](const std::string& target) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(write_file_atomic(target, "new")) << target;
        return testing::internal::GetCapturedStderr();
    };
    // The two obstacles fail at different steps: a file cannot be renamed over a folder, and no
    // folder can be made where a regular file stands.
    const std::string folder = dir.make_dir("folder");
    const std::string obstacle = dir.write("obstacle", "");

    EXPECT_THAT(complaint_about(folder), StartsWith("quorvel: cannot replace " + folder + ": "));
    EXPECT_THAT(complaint_about(obstacle + "/file"), StartsWith("quorvel: cannot create " + obstacle + ": "));
    // A target without a folder and one with a NUL in it are refused without a word. The NUL
    // matters because a C string would end there, and the system would be handed the path of the
    // obstacle itself.
    EXPECT_EQ(complaint_about("bare-name"), "");
    EXPECT_EQ(complaint_about(obstacle + "\0.conf"s), "");
    EXPECT_THAT(dir.names(), ElementsAre("folder", "obstacle"));
}

TEST(AtomicFile, NamesTheStepThatFailedAndLeavesNothingBehind)
{
    const TempDir dir;
    const std::string folder = dir.make_dir("folder");
    const std::string obstacle = dir.write("obstacle", "");
    // The expected path is the one that stood in the way, not always the target: for obstacle/file
    // it is obstacle, the folder that could not be made.
    const struct {
        std::string target;
        ReplaceStep step;
        std::string path;
    } cases[] = {
        {"bare-name", ReplaceStep::Target, "bare-name"},
        {obstacle + "\0.conf"s, ReplaceStep::Target, obstacle + "\0.conf"s},
        {obstacle + "/file", ReplaceStep::Directory, obstacle},
        {folder, ReplaceStep::Rename, folder},
    };
    for (const auto& [target, step, path] : cases) {
        const std::optional<ReplaceFailure> failure = replace_file(target, "new", FileAccess::OwnerOnly);
        // An assertion, not an expectation, because the next lines read through the optional.
        ASSERT_TRUE(failure) << target;
        EXPECT_EQ(failure->step, step) << target;
        EXPECT_EQ(failure->path, path) << target;
        EXPECT_FALSE(failure->reason.empty()) << target;
    }
    EXPECT_THAT(dir.names(), ElementsAre("folder", "obstacle"));
}

TEST(AtomicFileDeathTest, SaysThatWritingFailedWhenASyncFails)
{
    const TempDir dir;
    const std::string target = dir.write("file", "old");
    // A failed sync is reported under the Write step. The path is compared only by its beginning,
    // which fits the target as well as a sibling beside it, whose name starts with the target's.
    const auto failed_at_write = [&target] {
        const std::optional<ReplaceFailure> failure = replace_file(target, "new", FileAccess::OwnerOnly);
        return failure && failure->step == ReplaceStep::Write && failure->path.starts_with(target);
    };
    EXPECT_EXIT(std::_Exit(break_system_call(SYS_fsync) && failed_at_write() ? 0 : 1),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.read("file"), "old");
    EXPECT_THAT(dir.names(), ElementsAre("file"));
}

TEST(AtomicFileDeathTest, ACrashWhileReplacingLeavesTheOldFileAndNothingBeside)
{
    const TempDir dir;
    const std::string target = dir.write("file", "old");
    // Either exit code fails this expectation, so the test also catches a write that finishes
    // without ever syncing. The kill comes at the sync, when the new content must not yet be under
    // the target's name.
    EXPECT_EXIT(std::_Exit(break_system_call(SYS_fsync, SECCOMP_RET_KILL_PROCESS) &&
                                   write_file_atomic(target, std::string(100'000, 'x'))
                               ? 0
                               : 1),
                testing::KilledBySignal(SIGSYS), "");
    EXPECT_EQ(dir.read("file"), "old");
    // Nothing is left to clear because a file without a name vanishes with the process that held
    // it open. This needs a temporary folder on a file system that makes unnamed files.
    EXPECT_THAT(dir.names(), ElementsAre("file"));
}

TEST(AtomicFileDeathTest, WritesThroughANamedSiblingWhereTheFileSystemMakesNoUnnamedFiles)
{
    const TempDir dir;
    const std::string target = dir.write("file", "old");
    const std::string copy = dir.path("copy.md");
    // Runs in the child, where the refusal has to be set before the first write. replace_file
    // returns a failure or nothing, so its ! means success, whereas the ! before the last
    // write_new_file means that the taken name was rightly refused.
    const auto written_the_old_way = [&] {
        return refuse_unnamed_files() && write_file_atomic(target, "new") &&
               !replace_file(dir.path("a/secret"), "key", FileAccess::OwnerOnly) &&
               write_new_file(copy, "first") && !write_new_file(copy, "second");
    };
    EXPECT_EXIT(std::_Exit(written_the_old_way() ? 0 : 1), testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.read("file"), "new");
    EXPECT_EQ(dir.read("a/secret"), "key");
    // A secret must be 0600 on this path too, where its content passes through a file with a name
    // that others could open.
    EXPECT_EQ(fs::status(dir.path("a/secret")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(dir.read("copy.md"), "first");
    EXPECT_THAT(dir.names(), ElementsAre("a", "copy.md", "file"));
    EXPECT_THAT(dir.names("a"), ElementsAre("secret"));
}

TEST(AtomicFile, KeepsPermissionsUnlessTheFileIsASecret)
{
    // In octal kOwner is 0600 and kShared is 0640.
    constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;
    constexpr fs::perms kShared = kOwner | fs::perms::group_read;
    const TempDir dir;
    const std::string target = dir.write("file", "old");
    // Set explicitly, so that the result does not depend on the umask. A replacement is a new file
    // and would otherwise get default permissions, so 0640 survives only if it is carried over
    // from the old file.
    fs::permissions(target, kShared);

    ASSERT_TRUE(write_file_atomic(target, "plain"));
    EXPECT_EQ(fs::status(target).permissions(), kShared);
    // OwnerOnly overrides what the old file had: the group's read permission goes, from 0640 to
    // 0600.
    ASSERT_TRUE(write_file_atomic(target, "secret", FileAccess::OwnerOnly));
    EXPECT_EQ(fs::status(target).permissions(), kOwner);
}

TEST(AtomicFile, ConcurrentWritersNeverMixTheirContent)
{
    constexpr std::size_t kSize = 100'000;
    const TempDir dir;
    // Declared after dir and so destroyed before it: the threads are joined while the folder still
    // exists.
    std::vector<std::jthread> writers;
    for (char fill : {'a', 'b', 'c', 'd'}) {
        // fill is captured by value, because the loop variable is gone or changed by the time the
        // thread reads it.
        writers.emplace_back([&dir, fill] {
            for (int round = 0; round < 5; ++round) {
                EXPECT_TRUE(write_file_atomic(dir.path("file"), std::string(kSize, fill)));
                // The content read may be another thread's, which is fine. It only has to be
                // 100,000 copies of whatever its first character is; a mixture or a short file
                // fails. An empty file fails as well, since seen[0] is then the terminating NUL
                // and the sizes differ.
                const std::string seen = dir.read("file");
                EXPECT_TRUE(seen == std::string(kSize, seen[0]));
            }
        });
    }
}

TEST(NewFile, TakesOnlyAFreeNameAndLeavesNoSibling)
{
    const TempDir dir;
    ASSERT_TRUE(write_new_file(dir.path("copy.md"), "first"));
    EXPECT_FALSE(write_new_file(dir.path("copy.md"), "second"));
    // Unlike write_file_atomic, write_new_file makes no folders: the write fails, and the listing
    // below shows that missing was not created.
    EXPECT_FALSE(write_new_file(dir.path("missing/copy.md"), "third"));
    EXPECT_EQ(dir.read("copy.md"), "first");
    EXPECT_THAT(dir.names(), ElementsAre("copy.md"));
}

TEST(NewFileDeathTest, ACrashWhileWritingLeavesTheNameFreeAndNothingBeside)
{
    const TempDir dir;
    const std::string target = dir.path("copy.md");
    EXPECT_EXIT(std::_Exit(break_system_call(SYS_fsync, SECCOMP_RET_KILL_PROCESS) &&
                                   write_new_file(target, std::string(100'000, 'x'))
                               ? 0
                               : 1),
                testing::KilledBySignal(SIGSYS), "");
    EXPECT_THAT(dir.names(), IsEmpty());
    // The parent has no filter, so this write goes through, and it succeeds only if the killed one
    // never took the name.
    ASSERT_TRUE(write_new_file(target, "whole"));
    EXPECT_EQ(dir.read("copy.md"), "whole");
}

// Without unnamed files or links the file is written whole under a sibling's name and then moved to its
// own, which keeps whatever is already there.
TEST(NewFileDeathTest, WithoutUnnamedFilesOrLinksTakesOnlyAFreeNameAndOnlyWhole)
{
    const TempDir dir;
    const std::string copy = dir.path("copy.md");
    const std::string other = dir.write("other.md", "kept");
    // With links refused too, the last step is a move, and a plain rename would overwrite. The
    // second and third writes check that it does not, once against a file made the same way and
    // once against one that was there before.
    EXPECT_EXIT(std::_Exit(refuse_unnamed_files() && refuse_links() && write_new_file(copy, "first") &&
                                   !write_new_file(copy, "second") && !write_new_file(other, "lost")
                               ? 0
                               : 1),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.read("copy.md"), "first");
    EXPECT_EQ(dir.read("other.md"), "kept");
    EXPECT_THAT(dir.names(), ElementsAre("copy.md", "other.md"));

    // A kill on this path can leave a named sibling, so only the target's own name is checked and
    // not the folder's listing.
    const std::string target = dir.path("killed.md");
    EXPECT_EXIT(std::_Exit(refuse_unnamed_files() && refuse_links() &&
                                   break_system_call(SYS_fsync, SECCOMP_RET_KILL_PROCESS) &&
                                   write_new_file(target, std::string(100'000, 'x'))
                               ? 0
                               : 1),
                testing::KilledBySignal(SIGSYS), "");
    EXPECT_FALSE(fs::exists(target)) << "a kill leaves no part of the file under its name";
}

// Names a sibling of this machine's process without a start time, so that its writer is judged by
// the process number alone. A target without a folder gives a name without one, which the tests
// then place with dir.path or dir.write.
std::string sibling(std::string_view target, std::int64_t process, std::uint32_t serial = 0)
{
    return temporary_sibling_name(target, {this_machine(), process}, serial);
}

// What a killed writer of this machine left where the file system makes no unnamed files goes at the next
// new file there, and nothing else: not a person's file of the pattern that earlier versions gave their
// siblings, not a sibling whose writer still runs here or may run on another machine that shares the folder,
// nor one of this process, nor what is not a regular file, nor a name of another pattern, nor anything in
// another folder.
TEST(NewFileDeathTest, TheNextNewFileRemovesOnlyTheSiblingsOfWritersThatAreGone)
{
    const TempDir dir;
    const pid_t dead = ended_process();
    const std::string old_dead = std::to_string(dead);
    dir.write(sibling("killed.md", dead), "half");
    dir.write(sibling("other.org", dead, 17), "half");
    // Each entry misses one condition for removal, and most carry the ended process's number, so
    // that a living writer is not what spares them. dir.write and dir.make_dir return the paths,
    // which are checked one by one at the end.
    const std::vector<std::string> kept = {
        dir.write("minutes.tmp." + old_dead + ".5", "a person's"),
        dir.write("killed.md.tmp." + old_dead + ".0", "a person's, or an earlier version's"),
        dir.write(sibling("running.md", ::getpid()), "half"),
        dir.write(temporary_sibling_name("shared.md", {"0123456789abcdef", dead}, 0), "another machine's"),
        dir.write(sibling("notes.md", dead) + ".bak", "not ours"),
        dir.write("folder/" + sibling("inner.md", dead), "elsewhere"),
        dir.make_dir(sibling("dir.md", dead)),
    };
    const std::string linked = dir.write("linked-to", "kept");
    // The link's own name fits the pattern of an ended writer. It has to stay, and so does the
    // file it leads to.
    fs::create_symlink(linked, dir.path(sibling("link.md", dead)));

    // getpid is called in the child here, so own belongs to the very process that does the
    // cleanup, while running.md above belongs to the parent, which waits and is alive. own is
    // written before the refusals are set, and its survival is checked in the child, as its writer
    // is gone once the child exits.
    const auto written_beside_own_sibling = [&] {
        const std::string own = dir.path(sibling("own.md", ::getpid(), 5));
        return write_new_file(own, "in the making") && refuse_unnamed_files() && refuse_links() &&
               write_new_file(dir.path("next.md"), "next") && fs::exists(own);
    };
    EXPECT_EXIT(std::_Exit(written_beside_own_sibling() ? 0 : 1), testing::ExitedWithCode(0), "");

    EXPECT_EQ(dir.read("next.md"), "next");
    EXPECT_FALSE(fs::exists(dir.path(sibling("killed.md", dead))));
    EXPECT_FALSE(fs::exists(dir.path(sibling("other.org", dead, 17))));
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    // is_symlink looks at the link itself, where exists would follow it and answer for linked-to.
    EXPECT_TRUE(fs::is_symlink(dir.path(sibling("link.md", dead))));
    EXPECT_EQ(dir.read("linked-to"), "kept");
}

// A replacement's sibling is linked whole and then renamed, so a kill between the two leaves it also where
// the file system makes unnamed files; the next new file in the folder clears it all the same.
TEST(NewFile, ClearsWhatAKilledWriterLeftWhereUnnamedFilesAreMadeToo)
{
    const TempDir dir;
    const pid_t dead = ended_process();
    dir.write(sibling("saved.md", dead, 3), "whole, between its link and its rename");
    const std::string running = dir.write(sibling("open.md", ::getpid()), "being written");
    // No filter is set here, so the file system's usual way of writing is the one that must do the
    // clearing.
    ASSERT_TRUE(write_new_file(dir.path("export.html"), "exported"));
    EXPECT_THAT(dir.names(), ElementsAre("export.html", fs::path(running).filename().string()));
}

// A kill between a sibling's link and its rename leaves it whole beside its target; the program's start
// clears its folders of those, as deep as it is asked to look.
// A folder that the program fills before it takes its name, as a conversion's, goes with what a kill left in
// it, but only where folders are asked for, and never with what a link in it leads to.
TEST(TemporarySiblings, FoldersGoOnlyWhereAsked)
{
    const TempDir dir;
    const pid_t dead = ended_process();
    // The folder sits in import, one level below the top, so a depth of 1 reaches it and only the
    // kind asked for decides whether it goes.
    const std::string building = dir.make_dir("import/" + sibling("3fa9", dead));
    dir.write("import/" + sibling("3fa9", dead) + "/book.md", "half");
    const std::string kept = dir.write("elsewhere/keep.md", "not the folder's");
    fs::create_symlink(kept, building + "/link");
    const std::string running = dir.make_dir("import/" + sibling("77b0", ::getpid()));

    remove_abandoned_siblings(dir.path(), 1);
    EXPECT_TRUE(fs::exists(building));
    // The folder is not empty, so its content has to be removed with it. For the link inside that
    // means the link alone, and keep.md is read at the end to prove it.
    remove_abandoned_siblings(dir.path(), 1, SiblingKinds::FilesAndFolders);
    EXPECT_FALSE(fs::exists(building));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_EQ(dir.read("elsewhere/keep.md"), "not the folder's");
}

TEST(TemporarySiblings, AreRemovedFromFoldersAsDeepAsAsked)
{
    const TempDir dir;
    const pid_t dead = ended_process();
    // The ended writer's siblings lie 0, 1 and 2 levels below the top. Each call looks one level
    // deeper than the last, and the next sibling down must still be there after it.
    const std::string top = dir.write(sibling("view.conf", dead), "whole");
    const std::string below = dir.write("styles/" + sibling("mine.qss", dead), "whole");
    const std::string deeper = dir.write("a/b/" + sibling("deep.md", dead), "whole");
    const std::string person = dir.write("styles/minutes.tmp.2019.5", "a person's");

    remove_abandoned_siblings(dir.path(), 0);
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(fs::exists(below));
    remove_abandoned_siblings(dir.path(), 1);
    EXPECT_FALSE(fs::exists(below));
    EXPECT_TRUE(fs::exists(deeper));
    remove_abandoned_siblings(dir.path(), 2);
    EXPECT_FALSE(fs::exists(deeper));
    EXPECT_TRUE(fs::exists(person));
}

TEST(TemporarySiblings, TellTheirWriterAndNothingElseDoes)
{
    const SiblingWriter writer{this_machine(), 812};
    EXPECT_EQ(writer_of_sibling(temporary_sibling_name("view.conf", writer, 5)), writer);
    // The target's own name contains the marker and the ending, giving a.quorvel-x.tmp.quorvel-,
    // then the machine, then -812-0.tmp. The writer must therefore be read from the last marker,
    // not the first.
    EXPECT_EQ(writer_of_sibling(temporary_sibling_name("a.quorvel-x.tmp", writer, 0)), writer);
    EXPECT_EQ(this_writer().process, ::getpid());
    const std::string machine = this_machine();
    const SiblingWriter started{machine, 812, 90210};
    EXPECT_EQ(writer_of_sibling(temporary_sibling_name("view.conf", started, 5)), started);
    // The order after the marker is machine, process, start, serial. Cleanup reads names left by
    // earlier runs, so a change of this order would make it misjudge or miss them.
    EXPECT_EQ(fs::path(temporary_sibling_name("/a/view.conf", started, 5)).filename(),
              "view.conf.quorvel-" + machine + "-812-90210-5.tmp");
    // As the version before named them, without the start.
    EXPECT_EQ(writer_of_sibling("view.conf.quorvel-" + machine + "-812-5.tmp"), writer);
    // Near misses, which must not be taken for siblings since a sibling may be deleted. Among them
    // are a name with nothing before the marker, a missing serial, process 0, an empty number, one
    // number too many, a machine one digit short or in capitals, and a process number too large
    // for 32 bits.
    for (const std::string& name :
         {"view.conf.tmp.812.5"s, "minutes.tmp.2019.5"s, ".quorvel-" + machine + "-812-5.tmp",
          "a.quorvel-" + machine + "-812-5.tmp.bak", "a.quorvel-" + machine + "-812.tmp",
          "a.quorvel-" + machine + "-0-5.tmp", "a.quorvel-" + machine + "-x1-5.tmp",
          "a.quorvel-" + machine + "-812--5.tmp", "a.quorvel-" + machine + "-812-7-9-5.tmp",
          "a.quorvel-" + machine.substr(1) + "-812-5.tmp", "a.quorvel-0123456789ABCDEF-812-5.tmp"s,
          "a.quorvel-" + machine + "-99999999999-5.tmp"})
        EXPECT_FALSE(writer_of_sibling(name)) << name;
}

// Where the file system makes no unnamed files, a kill at any step of writing a file beside a person's
// leaves at most a sibling there, which the next start removes from its note, wherever the folder is; the
// file itself is then whole or absent, and nothing else of the program's is left, notes included.
TEST(SiblingNotesDeathTest, AStartAfterAKillAtAnyStepLeavesNothingBesideAPersonsFile)
{
    const std::string data(100'000, 'x');
    // Longer than a note, which names the sibling.
    constexpr std::uint32_t kNoteSize = 4096;
    // arrange sets the filters in the child and tells whether that worked. It is a plain function
    // pointer, so the lambdas in the table can capture nothing; kNoteSize is usable there because
    // it is a constant.
    struct Kill {
        const char* step;
        bool (*arrange)(std::size_t size);
        bool new_file;
    };
    // The write filter lets a note of up to 4096 bytes pass and strikes at the 100,000 bytes of
    // data. For the step where the file takes its name, links are refused first, since otherwise
    // the link would succeed and the rename under test would not be reached.
    const Kill kills[] = {
        {"before the sibling is made",
         [](std::size_t) { return break_system_call(SYS_unlink, SECCOMP_RET_KILL_PROCESS); }, true},
        {"while it is written", [](std::size_t) { return kill_at_write_over(kNoteSize); }, true},
        {"while it is synced",
         [](std::size_t) { return break_system_call(SYS_fsync, SECCOMP_RET_KILL_PROCESS); }, true},
        {"once it is whole", [](std::size_t) { return kill_at_system_call(SYS_link); }, true},
        {"as it takes its name",
         [](std::size_t) { return refuse_links() && kill_at_system_call(SYS_renameat2); }, true},
        {"as it replaces the old file", [](std::size_t) { return kill_at_system_call(SYS_rename); }, false},
        {"as a replacement is synced",
         [](std::size_t) { return break_system_call(SYS_fsync, SECCOMP_RET_KILL_PROCESS); }, false},
    };
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.step);
        const TempDir dir;
        const std::string notes = dir.path("state/siblings");
        const std::string person = dir.make_dir("Documents");
        const std::string target =
            kill.new_file ? dir.path("Documents/export.md") : dir.write("Documents/notes.md", "old");
        // Whatever this returns, the child has then not been killed and the expectation fails. The
        // notes folder is set before the filters, so that the writer records its sibling as the
        // program would.
        const auto write_killed = [&] {
            set_sibling_notes(notes);
            if (!refuse_unnamed_files() || !kill.arrange(data.size()))
                return false;
            return kill.new_file ? write_new_file(target, data) : !replace_file(target, data);
        };
        EXPECT_EXIT(std::_Exit(write_killed() ? 0 : 1), testing::KilledBySignal(SIGSYS), "");

        // The parent plays the next start. What the child set ended with it, so the notes folder
        // is named again here, and it is unset afterwards because the setting lasts for the whole
        // process and would reach later tests.
        set_sibling_notes(notes);
        remove_noted_siblings();
        set_sibling_notes({});
        const std::vector<std::string> left = dir.names("Documents");
        // A new file may be absent or there under its name, depending on the step. A replaced file
        // must be there in each case, as its name is never free in between.
        if (kill.new_file) {
            EXPECT_THAT(left, testing::AnyOf(IsEmpty(), ElementsAre("export.md")));
        } else {
            EXPECT_THAT(left, ElementsAre("notes.md"));
        }
        // What is there must be one whole content, the new or the old, never a part.
        if (!left.empty()) {
            EXPECT_THAT(dir.read("Documents/" + left.front()), testing::AnyOf(data, "old"));
        }
        // If the notes folder was never made, that counts as no notes left.
        EXPECT_THAT(fs::exists(notes) ? dir.names("state/siblings") : std::vector<std::string>(), IsEmpty());
    }
}

// A sibling's writer is gone once no process runs under its number, or once the one that does started at
// another time: the system gives a number again once its process has ended.
TEST(TemporarySiblings, AWriterWhoseNumberServesAnotherProcessIsGone)
{
    int started_pipe[2];
    ASSERT_EQ(::pipe(started_pipe), 0);
    // The child gives a second living process with a start time of its own. It sends that time
    // through the pipe and then waits to be killed, and it never returns into the test runner.
    const pid_t child = ::fork();
    if (child == 0) {
        const std::int64_t started = this_writer().started;
        static_cast<void>(::write(started_pipe[1], &started, sizeof started));
        ::pause();
        std::_Exit(0);
    }
    std::int64_t child_started = 0;
    // The read blocks until the child has written, so from here on the child is known to run and
    // its start is known.
    ASSERT_EQ(::read(started_pipe[0], &child_started, sizeof child_started), sizeof child_started);
    ::close(started_pipe[0]);
    ::close(started_pipe[1]);
    const SiblingWriter self = this_writer();
    // Zero in a name means that the start is unknown, so the cases below need real, positive
    // times.
    ASSERT_GT(self.started, 0);
    ASSERT_GT(child_started, 0);

    const TempDir dir;
    const pid_t dead = ended_process();
    struct Case {
        SiblingWriter writer;
        bool gone;
    };
    // A start that is off by one in either direction makes a living number count as another
    // process, so the sibling goes. With a start of 0 only the number counts: the child's sibling
    // stays and the ended process's goes.
    const Case cases[] = {
        {self, false},
        {{self.machine, self.process, self.started + 1}, true},
        {{self.machine, child, child_started}, false},
        {{self.machine, child, child_started - 1}, true},
        {{self.machine, dead, child_started}, true},
        {{self.machine, dead, 0}, true},
        {{self.machine, child, 0}, false},
        {{self.machine, self.process, 0}, false},
    };
    // The position serves as serial, which keeps the names apart and lets the final loop match
    // each path to its case.
    std::vector<std::string> siblings;
    for (const Case& each : cases)
        siblings.push_back(
            dir.write(temporary_sibling_name("notes.md", each.writer, siblings.size()), "half"));
    // This has to run before the child is killed, or the cases that count on it as a living writer
    // would turn out as gone.
    remove_abandoned_siblings(dir.path());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (std::size_t at = 0; at < siblings.size(); ++at)
        EXPECT_EQ(fs::exists(siblings[at]), !cases[at].gone) << siblings[at];
}

// The person is told why an export failed, in the system's words.
TEST(NewFile, SaysWhyItCouldNotBeWritten)
{
    const TempDir dir;
    const std::string taken = dir.write("taken.md", "first");
    // The reasons are the C library's texts for EEXIST and ENOENT, compared in full, so they hold
    // for its untranslated messages.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {taken, "File exists"},
        {dir.path("missing/copy.md"), "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        // create_new_file gives the reason for a failure where write_new_file gives only false.
        const std::optional<ReplaceFailure> failure = create_new_file(path, "second");
        ASSERT_TRUE(failure) << path;
        EXPECT_EQ(failure->reason, reason) << path;
    }
    EXPECT_EQ(dir.read("taken.md"), "first");
}

}  // namespace
}  // namespace quorvel

/*
 * Checks where the program finds its directories, which source each came from, and how datadir:
 * addresses map to files. The settings under test are shared by the whole process and the
 * environment feeds into them, so the fixture resets both before each test. Tests then add sources
 * one by one and read the outcome through the same calls the program would use. Messages go to
 * stderr and are captured around the calls that cause them.
 */
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <gmock/gmock.h>

#include "foundation/user_dirs.h"
#include "support/build_tree.h"
#include "support/scoped_env.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;
using test::ScopedEnv;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// Starts with nothing recorded and only `HOME` set.
class UserDirs : public testing::Test {
protected:
    // Runs after the members below are built, so it also clears what they may have recorded.
    UserDirs() { exchange_dir_settings({}); }

    static std::string report()
    {
        std::ostringstream out;
        print_paths(out);
        return out.str();
    }

    // Declared first and so destroyed last, after the variables below are gone.
    test::ScopedUserDirs dir;
    ScopedEnv home{"HOME", "/home/ann"};
    ScopedEnv profile{"USERPROFILE", std::nullopt};
    ScopedEnv xdg_config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv xdg_state{"XDG_STATE_HOME", std::nullopt};
    ScopedEnv xdg_data{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv xdg_cache{"XDG_CACHE_HOME", std::nullopt};
    ScopedEnv xdg_download{"XDG_DOWNLOAD_DIR", std::nullopt};
};

TEST_F(UserDirs, EachSourceOutranksTheOnesBeforeIt)
{
    // A relative path in the variable is ignored as if unset. From here on each step leaves the
    // earlier sources in place, so a changed answer shows that the new one outranks them.
    xdg_data.set("relative");
    EXPECT_EQ(dir_info(DirKind::UserData), (DirInfo{"/home/ann/.local/share/quorvel", "default"}));
    xdg_data.set("/xdg/");
    EXPECT_EQ(dir_info(DirKind::UserData), (DirInfo{"/xdg/quorvel", "XDG_DATA_HOME"}));
    set_platform_root("/prefs/");
    EXPECT_EQ(dir_info(DirKind::UserData), (DirInfo{"/prefs/data", "platform"}));
    ASSERT_TRUE(enable_portable_mode(dir.path()));
    EXPECT_EQ(dir_info(DirKind::UserData), (DirInfo{dir.path("userdata/data"), "portable"}));
    set_dir_override(DirKind::UserData, "/chosen");
    EXPECT_EQ(dir_info(DirKind::UserData), (DirInfo{"/chosen", "option"}));
    // The override names one kind only, so the cache still follows portable mode.
    EXPECT_EQ(cache_dir(), dir.path("userdata/cache"));
}

TEST_F(UserDirs, AnUnresolvedDirectoryIsEmptyAndReportedOnce)
{
    home.set("relative");
    // Capturing must begin before the first query, since the message comes only once; the second
    // query adds nothing.
    CaptureStderr();
    EXPECT_EQ(dir_info(DirKind::State), DirInfo{});
    EXPECT_EQ(user_path(DirKind::State, "session.conf"), "");
    EXPECT_EQ(GetCapturedStderr(),
              "quorvel: no state directory: neither XDG_STATE_HOME nor HOME is an absolute path\n");
    EXPECT_THAT(report(), testing::HasSubstr("\nstate      (none)\n"));
}

TEST_F(UserDirs, ReportNamesEachDirectoryAndItsSource)
{
    set_dir_override(DirKind::Config, "/chosen");
    xdg_state.set("/xdg");
    set_platform_dir(DirKind::UserData, "/prefs/data");
    set_data_dir("/opt/data", "option");
    // Each line needs its own source, so that a mixed-up pairing of directory and source would
    // show.
    const std::string lines = "config     /chosen  (option)\n"
                              "state      /xdg/quorvel  (XDG_STATE_HOME)\n"
                              "user-data  /prefs/data  (platform)\n"
                              "cache      /home/ann/.cache/quorvel  (default)\n"
                              "data       /opt/data  (option)\n";
    EXPECT_EQ(report(), lines);
    set_no_save(true);
    EXPECT_EQ(report(), lines + "--no-save: no config or state is written\n");
}

TEST_F(UserDirs, DownloadsFollowTheEnvironmentUnlessTheProgramKeepsToItself)
{
    // With neither HOME nor USERPROFILE, downloads go below the user data directory.
    home.set(std::nullopt);
    xdg_data.set("/xdg");
    EXPECT_EQ(downloads_dir(), "/xdg/quorvel/downloads");
    // A relative USERPROFILE is accepted here and used as it stands.
    profile.set("profile");
    EXPECT_EQ(downloads_dir(), "profile/Downloads");
    home.set("/home/ann");
    EXPECT_EQ(downloads_dir(), "/home/ann/Downloads");
    xdg_download.set("/incoming");
    EXPECT_EQ(downloads_dir(), "/incoming");
    // A platform root outranks even XDG_DOWNLOAD_DIR, which stays set; portable mode must do the
    // same below.
    set_platform_root("/prefs");
    EXPECT_EQ(downloads_dir(), "/prefs/data/downloads");

    // Forgets the platform root, so that the next answer comes from portable mode alone.
    exchange_dir_settings({});
    ASSERT_TRUE(enable_portable_mode(dir.path()));
    EXPECT_EQ(downloads_dir(), dir.path("userdata/data/downloads"));
}

TEST_F(UserDirs, PortableModeNeedsAWritableRootAndLeavesNoProbe)
{
    // A plain file stands where the directory would have to be created, which fails whatever the
    // user's permissions are.
    dir.write("blocked/userdata", "");
    CaptureStderr();
    EXPECT_FALSE(enable_portable_mode(""));
    EXPECT_FALSE(enable_portable_mode(dir.path("blocked")));
    EXPECT_EQ(GetCapturedStderr(), "quorvel: portable mode: cannot determine the executable's directory\n"
                                   "quorvel: portable mode: " +
                                       dir.path("blocked/userdata") + " is not writable\n");
    // A refused attempt must leave the directories as they were.
    EXPECT_EQ(config_dir(), "/home/ann/.config/quorvel");

    EXPECT_FALSE(portable_marker_present(dir.path()));
    dir.write("portable.txt", "");
    EXPECT_TRUE(portable_marker_present(dir.path()));
    EXPECT_TRUE(enable_portable_mode(dir.path()));
    // Testing for write access must not leave a file behind.
    EXPECT_THAT(dir.names("userdata"), testing::IsEmpty());
}

TEST_F(UserDirs, FindsTheDataDirectoryFromTheExecutable)
{
    EXPECT_EQ(data_dir_info(), (DirInfo{std::filesystem::canonical(test::staged_data_dir()), "executable"}));
}

TEST(DataAddress, NormalisesPathsAndRefusesThoseThatCouldLeaveTheDirectory)
{
    // ".." is resolved in the text alone: "a/../b" stays inside, while "a/../../x" comes down to
    // "../x" and is refused. A refusal gives an empty string, whereas the directory itself is
    // "datadir:". Drive letters and backslashes are refused on each platform.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a/./b", "datadir:a/b"},
        {"a/../b", "datadir:b"},
        {"a//b", "datadir:a/b"},
        {"..a", "datadir:..a"},
        {"", "datadir:"},
        {".", "datadir:"},
        {"a/..", "datadir:"},
        {"..", ""},
        {"../x", ""},
        {"a/../../x", ""},
        {"/etc", ""},
        {"C:x", ""},
        {"a\\b", ""},
        {"a\0b"sv, ""},
    };
    for (const auto& [relative, address] : cases)
        EXPECT_EQ(data_address(relative), address) << relative;
}

TEST_F(UserDirs, ADataAddressNamesOnlyWhatExistsInTheDataDirectory)
{
    // Lies in the data directory set below, while the second file lies beside that directory and
    // must stay out of reach.
    const std::string file = dir.write("share/docs/x", "");
    const std::string secret = dir.write("secret", "");
    set_data_dir(dir.path("share"), "option");

    // No "fonts" directory was made, so this works only if ".." is removed before the file system
    // is asked.
    EXPECT_EQ(data_address_path("datadir:fonts/../docs/x"), file);
    // Compares the directories themselves, as the spelling may differ, for instance by a final
    // slash.
    EXPECT_TRUE(std::filesystem::equivalent(data_address_path("datadir:"), dir.path("share")));
    // The path is absolute and therefore refused, though the file exists.
    EXPECT_EQ(data_address_path("datadir:" + secret), "");
    for (const char* address : {"datadir:docs/y", "datadir:../secret", "DATADIR:docs/x", "datadir", "docs/x"})
        EXPECT_EQ(data_address_path(address), "") << address;
}

}  // namespace
}  // namespace quorvel

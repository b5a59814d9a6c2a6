/*
 * Has the program's own writers put one file of each kind into a fresh user directory and holds
 * check_state_files to the result. Whole files must give no fault, and a file that loses its last
 * byte must give exactly one. The report names files relative to the directory, so the same names
 * serve to read, cut and restore them. A second test plants half-written temporary files, which
 * must be listed as leftovers and not as faults.
 */
#include <string>

#include <gmock/gmock.h>

#include "e2e/state_files.h"
#include "foundation/temporary_siblings.h"
#include "foundation/view_settings.h"
#include "layout/sheet_memories.h"
#include "store/bookmarks_file.h"
#include "store/input_history.h"
#include "store/session_file.h"
#include "store/site_zoom_file.h"
#include "style/style_pins.h"
#include "style/user_styles.h"
#include "support/scoped_user_dirs.h"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

/// The files of one run, each written by the program's own writer.
void write_one_of_each(const ScopedUserDirs& user)
{
    ViewSettings settings;
    settings.justify = true;
    ASSERT_TRUE(save_view_settings(settings));
    write_site_zooms({{"domain:example.org", 2}});
    ASSERT_TRUE(save_style_pins({{"domain:example.org", "book"}}));
    ASSERT_TRUE(
        store_bookmark_changes({"reading"}, {{.address = "https://example.org/", .folder = "reading"}}));
    std::vector<std::string> ring;
    record_input_history(kUrlHistory, ring, "https://example.org/");
    record_input_history(kUrlHistory, ring, "file:///notes.md");
    ASSERT_TRUE(save_user_style("mine", "(name \"Mine\")\n(inherit daylight)"));
    SessionWriter session;
    session.text("tab", "/notes.md");
    session.integer("split", 0);
    write_test_file(user.path("state/session.conf"), session.contents());
    SheetMemories pages;
    remember_sheet(pages, "file:///notes.md", {});
    write_test_file(user.path("state/pages.conf"), format_sheet_memories(pages));
}

TEST(StateFiles, AcceptsWhatTheWritersWroteAndNothingCutShort)
{
    const ScopedUserDirs user;
    // A failed ASSERT in the helper returns from the helper alone, so the test goes on; the count
    // of files below then stops it.
    write_one_of_each(user);
    const StateDirs dirs{user.path()};
    const StateReport whole = check_state_files(dirs);
    EXPECT_THAT(whole.faults, IsEmpty());
    // One file for each kind of state written above; the two history records share theirs.
    ASSERT_THAT(whole.files, SizeIs(8));

    // The last byte is the hardest to miss: without it every line is still there.
    for (const std::string& relative : whole.files) {
        const std::string bytes = user.read(relative);
        // The file must not be empty here: a size of 0 less one wraps round, and substr would keep
        // the whole text.
        write_test_file(user.path(relative), bytes.substr(0, bytes.size() - 1));
        EXPECT_THAT(check_state_files(dirs).faults, SizeIs(1)) << relative;
        // Restoring the file keeps the next turn at one fault, that of the file cut in that turn.
        write_test_file(user.path(relative), bytes);
    }
}

TEST(StateFiles, CountsTheSiblingOfACutReplacementApart)
{
    const ScopedUserDirs user;
    const std::string sibling = temporary_sibling_name("config/view.conf", {this_machine(), 4242}, 0);
    // Both leftovers stop in mid-line and still count as no fault, so what they hold is not
    // judged.
    write_test_file(user.path(sibling), "line_spac");
    write_test_file(user.path("state/session.conf.tmp.4242.0"), "[tab");
    const StateReport report = check_state_files({user.path()});
    EXPECT_THAT(report.faults, IsEmpty());
    EXPECT_THAT(report.leftover, UnorderedElementsAre(sibling, "state/session.conf.tmp.4242.0"));
}

}  // namespace
}  // namespace quorvel::test

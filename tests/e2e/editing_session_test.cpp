/*
 * Drives the program through keys, typed text and clicks, and judges it by what it exports and by
 * its title, status line and exit code. Keys take effect some time after they are sent, so a test
 * waits for a visible sign, such as a message or a changed status line, before it relies on the
 * result.
 */
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <unistd.h>

#include "e2e/running_program.h"
#include "foundation/files.h"
#include "support/build_tree.h"
#include "support/temp_dir.h"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Not;

using EditingSession = RunningProgram;

constexpr int kMiddleButton = 2;

TEST_F(EditingSession, ExportsWhatWasTypedAndNotWhatWasUndone)
{
    open("notes.md", "Hello\n");
    press("End");
    type(" world!");
    // One undo takes back the exclamation mark alone; the word typed before it stays.
    press("ctrl+z");

    EXPECT_EQ(exported(), "Hello world\n\n");
    EXPECT_EQ(home.read("notes.md"), "Hello\n");
}

/// Puts `bytes` in place of what the file holds, in the same file, as a copy over it does.
void write_over(const std::string& path, const std::string& bytes)
{
    // Opening with r+b fails if the file is missing and otherwise keeps the same inode, so a
    // program that has it open or mapped sees the change.
    std::FILE* const file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(::ftruncate(::fileno(file), 0), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Buffered bytes may reach the file only here, so a failed close counts as a failed write.
    ASSERT_EQ(std::fclose(file), 0);
}

// The font in use is emptied and then another font is copied over it, as reinstalling does; the letters
// typed after each, which the font had not drawn before, still reach the document and its export.
TEST_F(EditingSession, LettersTypedAfterTheFontFileIsEmptiedOrWrittenOverReachTheDocument)
{
    const std::string fonts = (build_dir() / "share/quorvel/fonts/").string();
    // The test works on its own copy, as it is about to spoil the file and the build tree's font
    // must stay whole.
    const std::string font = home.write("body.ttf", read_test_file(fonts + "DejaVuSans.ttf"));
    open("notes.md", "Hello\n", {"--font", font});
    press("End");
    type(" ab");
    EXPECT_EQ(exported(), "Hello ab\n\n");

    write_over(font, "");
    type(" xyz");
    EXPECT_EQ(exported(), "Hello ab xyz\n\n");
    write_over(font, read_test_file(fonts + "DroidSansFallbackFull.ttf"));
    type(" QWV");
    EXPECT_EQ(exported(), "Hello ab xyz QWV\n\n");
}

TEST_F(EditingSession, ANewDocumentsTitleKeepsTheLevelItsKeyGaveIt)
{
    open("notes.md", "Hello\n");
    press("ctrl+n");
    type("Planets");
    press("ctrl+2");
    EXPECT_EQ(exported(), "## Planets\n\n");
}

TEST_F(EditingSession, AFailedExportLeavesNoFileAndCanBeCorrected)
{
    open("notes.md", "Hello\n");
    home.make_dir("archive");
    export_as("~/missing/copy.md");
    await_output("Failed to save: " + home.path("missing/copy.md"));
    EXPECT_FALSE(path_exists(home.path("missing")));

    // The prompt still holds the path that failed. The two ctrl+w rub out its wrong parts, and the
    // tab completes arch to the directory made above, so Return saves to archive/copy.md.
    press("ctrl+w ctrl+w");
    type("arch\tcopy.md");
    press("Return");
    await_output("Exported: ");
    EXPECT_EQ(home.read("archive/copy.md"), "Hello\n\n");
}

TEST_F(EditingSession, FindsAndReplacesThroughTheFindBar)
{
    open("notes.md", "one cat, two cats\n");
    press("ctrl+f");
    type("two");
    // Escape leaves the match selected, so the letters typed next replace it.
    press("Escape");
    type("three");

    EXPECT_EQ(exported(), "one cat, three cats\n\n");
}

TEST_F(EditingSession, TheLinkPromptIsCancelledByEscapeAndTakesATypedAddress)
{
    open("notes.md", "Some words here.\n");
    // The caret goes past "Some" and the blank after it, then the selection takes in "words".
    press("ctrl+Home ctrl+Right Right ctrl+shift+Right ctrl+shift+k Escape");
    EXPECT_EQ(exported(), "Some words here.\n\n");

    // The selection outlives the cancelled prompt, so the same word gets the link. ctrl+u empties
    // the field before the address is typed.
    press("ctrl+shift+k ctrl+u");
    type("https://example.org/");
    press("Return");
    EXPECT_EQ(exported(), "Some [words](https://example.org/) here.\n\n");
}

TEST_F(EditingSession, ClosingTheWindowQuitsAtOnceWithoutEdits)
{
    open("notes.md", "Hello\n");
    close_window();
    EXPECT_EQ(exit_code(), 0) << output();
}

TEST_F(EditingSession, ClosingTheWindowWarnsOfUnsavedEditsAndQuitsWhenRepeated)
{
    open("notes.md", "Hello\n");
    type("O");
    await("the mark of unsaved edits", [&] { return title().find('*') != std::string::npos; });

    // Taken before the request, since a picture taken after it might already show the warning and
    // the wait would then see no change.
    const std::string before = status_line_pixels();
    close_window();
    await("a warning", [&] { return status_line_pixels() != before; });
    EXPECT_EQ(exported(), "OHello\n\n");

    // The export came between, so the next request warns again, and only that one repeated quits.
    const std::string exported_line = status_line_pixels();
    close_window();
    await("a second warning", [&] { return status_line_pixels() != exported_line; });
    close_window();
    EXPECT_EQ(exit_code(), 0) << output();
}

TEST_F(EditingSession, NoKeyOrPasteChangesALockedDocument)
{
    open("notes.md", "- one\n- two\n\nlast\n");
    // The yardstick is an export, not the source, because exporting alters blank lines: "Hello\n"
    // comes out as "Hello\n\n".
    const std::string original = exported();
    // Selecting and copying come before the lock, so that both ctrl+v and the middle click, which
    // pastes the primary selection, have text to offer.
    press("Down shift+End ctrl+c F2");

    type("typed");
    press("Tab BackSpace Delete Return ctrl+Return ctrl+v ctrl+x ctrl+d ctrl+b ctrl+1 ctrl+shift+q "
          "ctrl+shift+c "
          "ctrl+shift+minus ctrl+alt+bracketleft ctrl+alt+bracketright alt+Down alt+shift+Up");
    click(VirtualScreen::kWidth / 2, VirtualScreen::kHeight / 2, kMiddleButton);

    EXPECT_EQ(exported(), original);
    EXPECT_THAT(title(), Not(HasSubstr("*")));
}

}  // namespace
}  // namespace quorvel::test

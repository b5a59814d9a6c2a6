#include <gtest/gtest.h>

#include "editing/minibuffer.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

Minibuffer holding(std::string text)
{
    Minibuffer line;
    line.set_text(std::move(text));
    return line;
}

TEST(Minibuffer, EditsWholeCharacters)
{
    Minibuffer line = holding("aé€z");
    line.move_left();
    line.backspace();
    EXPECT_EQ(line.display_with_cursor(), "aé▌z");
    line.move_home();
    line.move_left();
    line.backspace();
    line.move_right();
    line.delete_forward();
    line.insert_utf8("ñ");
    EXPECT_EQ(line.display_with_cursor(), "añ▌z");
    line.kill_to_end();
    line.move_right();
    line.delete_forward();
    EXPECT_EQ(line.display_with_cursor(), "añ▌");
}

TEST(Minibuffer, StaysInsideMalformedText)
{
    Minibuffer line = holding("\x80\xE2");
    line.move_home();
    line.delete_forward();
    EXPECT_EQ(line.text(), "\xE2");
    line.move_right();
    EXPECT_EQ(line.cursor(), 1u);
}

TEST(Minibuffer, KillsBackToTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/local/", "/usr/"}, {"a/b", "a/"}, {"one  twö.x", "one  "}, {" /\t", ""}, {"", ""}};
    for (const auto& [before, after] : cases) {
        Minibuffer line = holding(before);
        line.kill_word_back();
        EXPECT_EQ(line.text(), after) << before;
    }
}

TEST(Minibuffer, BrowsesHistoryAndComesBackToWhatWasTyped)
{
    const std::vector<std::string> history = {"a", "b", "c"};
    Minibuffer line = holding("x");
    std::string seen;
    for (const char step : std::string_view("^^^^vvvv")) {
        step == '^' ? line.history_older(history) : line.history_newer(history);
        seen += line.text();
    }
    EXPECT_EQ(seen, "cbaabcxx");

    line.history_older(history);
    line.history_older(std::span(history).first(1));
    EXPECT_EQ(line.text(), "a") << "the history became shorter";
}

TEST(Minibuffer, CompletesTheCommonBeginningThenCycles)
{
    const test::TempDir dir;
    dir.make_dir("docs");
    dir.make_dir("downloads");
    Minibuffer line = holding(dir.path("d"));
    const std::pair<const char*, const char*> tabs[] = {{"do", "  Tab 2 matches"},
                                                        {"docs/", "  Tab 1/2"},
                                                        {"downloads/", "  Tab 2/2"},
                                                        {"docs/", "  Tab 1/2"}};
    for (const auto& [name, hint] : tabs) {
        ASSERT_TRUE(line.tab_complete_path());
        EXPECT_EQ(line.text(), dir.path() + "/" + name);
        EXPECT_EQ(line.status_hint(), hint);
    }

    line.insert_utf8("x");
    EXPECT_EQ(line.status_hint(), "");
    EXPECT_FALSE(line.tab_complete_path());
    EXPECT_EQ(line.text(), dir.path("docs/x"));
}

TEST(Minibuffer, NeverCompletesHalfACharacter)
{
    const test::TempDir dir;
    dir.write("café", "");
    dir.write("cafè", "");
    Minibuffer line = holding(dir.path("c"));
    ASSERT_TRUE(line.tab_complete_path());
    EXPECT_EQ(line.text(), dir.path("caf"));
}

}  // namespace
}  // namespace quorvel

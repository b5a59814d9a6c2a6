/*
 * Drives a one-line text editor through its keys and compares its text, cursor and hint with
 * literal strings. A test sets a text, sends editing, history or Tab calls to that one object, and
 * reads back what they left. State carries over from call to call, so the order of the steps is
 * part of what is checked. In the expected strings ▌ stands where the cursor is.
 */
#include <gtest/gtest.h>

#include "editing/minibuffer.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

// Callers rely on set_text leaving the cursor at the end: in "aé€z" one move_left passes "z", and
// backspace then takes the three bytes of "€".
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
    // At the start, move_left and backspace change nothing, so move_right passes "a" and
    // delete_forward takes "é".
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
    // A continuation byte without a lead, then a lead byte without its continuations. Each counts
    // as one character, so the last move stops at byte 1, the end, though \xE2 announces three
    // bytes.
    Minibuffer line = holding("\x80\xE2");
    line.move_home();
    line.delete_forward();
    EXPECT_EQ(line.text(), "\xE2");
    line.move_right();
    EXPECT_EQ(line.cursor(), 1u);
}

TEST(Minibuffer, KillsBackToTheLastSeparator)
{
    // Separators just before the cursor go first, then the word up to the separator before it,
    // which stays. A dot is no separator, so "twö.x" goes whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/local/", "/usr/"}, {"a/b", "a/"}, {"one  twö.x", "one  "}, {" /\t", ""}, {"", ""}};
    for (const auto& [before, after] : cases) {
        Minibuffer line = holding(before);
        line.kill_word_back();
        EXPECT_EQ(line.text(), after) << before;
    }
}

TEST(Minibuffer, ASelectedTextGivesWayToTheFirstKeyThatTypesOrErasesAndStaysForAMove)
{
    using Step = void (*)(Minibuffer&);
    const struct {
        const char* name;
        Step step;
        const char* shown;
        const char* then_typed;  ///< What a letter typed next makes of it.
    } cases[] = {
        {"typing", [](Minibuffer& line) { line.insert_utf8("log"); }, "log▌", "logx"},
        {"Backspace", [](Minibuffer& line) { line.backspace(); }, "▌", "x"},
        {"Delete", [](Minibuffer& line) { line.delete_forward(); }, "▌", "x"},
        {"Ctrl+W", [](Minibuffer& line) { line.kill_word_back(); }, "▌", "x"},
        {"Ctrl+U", [](Minibuffer& line) { line.kill_line(); }, "▌", "x"},
        {"a kill to the end", [](Minibuffer& line) { line.kill_to_end(); }, "▌", "x"},
        {"Left", [](Minibuffer& line) { line.move_left(); }, "▌#one two", "x#one two"},
        {"Home", [](Minibuffer& line) { line.move_home(); }, "▌#one two", "x#one two"},
        {"Right", [](Minibuffer& line) { line.move_right(); }, "#one two▌", "#one twox"},
        {"End", [](Minibuffer& line) { line.move_end(); }, "#one two▌", "#one twox"},
    };
    for (const auto& [name, step, shown, then_typed] : cases) {
        Minibuffer line = holding("#one two");
        line.select_all();
        ASSERT_TRUE(line.all_selected());
        step(line);
        EXPECT_EQ(line.display_with_cursor(), shown) << name;
        // The second key shows that the selection is gone: were it still there after Left, "x"
        // would replace the text instead of giving "x#one two".
        line.insert_utf8("x");
        EXPECT_EQ(line.text(), then_typed) << name;
    }
}

TEST(Minibuffer, SelectsNothingInAnEmptyTextOrAfterANewOne)
{
    Minibuffer empty;
    empty.select_all();
    EXPECT_FALSE(empty.all_selected());

    Minibuffer line = holding("#one");
    line.select_all();
    // A new text drops the selection made on the old one, so "x" is appended.
    line.set_text("#two");
    line.insert_utf8("x");
    EXPECT_EQ(line.text(), "#twox");
}

TEST(Minibuffer, BrowsesHistoryAndComesBackToWhatWasTyped)
{
    const std::vector<std::string> history = {"a", "b", "c"};
    Minibuffer line = holding("x");
    std::string seen;
    // The newest entry is last. Four steps older give c, b, a and a again at the oldest; four
    // newer give b, c, then the typed "x" twice.
    for (const char step : std::string_view("^^^^vvvv")) {
        step == '^' ? line.history_older(history) : line.history_newer(history);
        seen += line.text();
    }
    EXPECT_EQ(seen, "cbaabcxx");

    line.history_older(history);
    // The line stands at the third entry when the list shrinks to one, so the step must land
    // inside the shorter list.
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

    // Typing ends the cycle and clears the hint; the next Tab looks for "docs/x", finds nothing
    // and leaves the text as it is.
    line.insert_utf8("x");
    EXPECT_EQ(line.status_hint(), "");
    EXPECT_FALSE(line.tab_complete_path());
    EXPECT_EQ(line.text(), dir.path("docs/x"));
}

TEST(Minibuffer, NeverCompletesHalfACharacter)
{
    const test::TempDir dir;
    // "é" and "è" share their first byte in UTF-8, so a common beginning taken by bytes would end
    // in half a character.
    dir.write("café", "");
    dir.write("cafè", "");
    Minibuffer line = holding(dir.path("c"));
    ASSERT_TRUE(line.tab_complete_path());
    EXPECT_EQ(line.text(), dir.path("caf"));
}

}  // namespace
}  // namespace quorvel

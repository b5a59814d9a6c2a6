/*
 * Checks that an edit made in one view leaves the caret of another view of the same document on
 * the text it stood on. The helper keeps a copy of the document and of the editing caret, runs the
 * edit, and gives carry_selections both states along with the other selection to adjust. An
 * outline with both carets marked then shows where each one ended up.
 */
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "editing/caret_carrying.h"
#include "editing/text_editing.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

using Edit = std::function<void(Document&, Selection&)>;

/// In the outlines "|" is the caret of the view that edits and "^" that of another view of the document.
void expect_other_caret(const Edit& edit, std::string_view before, std::string_view after)
{
    auto [doc, marks] = read_outline(before);
    Selection own = selection_at(marks.active);
    Selection other = selection_at(marks.anchor);
    // Both copies have to be taken before the edit, which changes the document and the caret in
    // place.
    const Document earlier = doc;
    const Selection own_before = own;
    edit(doc, own);
    Selection* const others[] = {&other};
    carry_selections({earlier, doc, own_before, own}, others);
    // A plain caret must stay one: both of its ends have to be carried to the same place.
    EXPECT_EQ(other.anchor, other.active) << before;
    EXPECT_EQ(marked_outline(doc, {other.active, own.active}), after) << before;
}

Edit typing(std::string_view text)
{
    return [=](Document& doc, Selection& own) { insert_text(doc, own.active, text); };
}

TEST(CarryingCarets, AnotherViewsCaretStaysOnItsTextThroughAnEditBeforeIt)
{
    // In the first case five bytes go in before "^", which moves from offset 11 to 16 and so stays
    // at the end of "omega". In the third the typing is behind it, and it stays at 1. Splitting,
    // joining and pasting move it to another block or span together with its text.
    const struct {
        Edit edit;
        std::string_view before;
        std::string_view after;
    } cases[] = {
        {typing(" beta"), R"(p("alpha| omega^"))", R"(p("alpha beta| omega^"))"},
        {typing("a"), R"(p("|a^a"))", R"(p("a|a^a"))"},
        {typing("x"), R"(p("a^b|c"))", R"(p("a^bx|c"))"},
        {typing("x"), R"(p("a|") p("b^"))", R"(p("ax|") p("b^"))"},
        {typing("x"), R"(p(strong"ab|" "^cd"))", R"(p(strong"abx|" "^cd"))"},
        {[](Document& doc, Selection& own) { split_block(doc, own.active); }, R"(p("al|pha om^ega"))",
         R"(p("al") p("|pha om^ega"))"},
        {[](Document& doc, Selection& own) { delete_backward(doc, own.active); },
         R"(p("one") p("|two ^three"))", R"(p("one|" "two ^three"))"},
        {[](Document& doc, Selection& own) { paste_plain_text(doc, own.active, "x\n\ny"); }, R"(p("a|b^c"))",
         R"(p("ax") p("y|" "b^c"))"},
    };
    for (const auto& [edit, before, after] : cases)
        expect_other_caret(edit, before, after);
}

TEST(CarryingCarets, ACaretInTextThatTheEditTookOutGoesWhereThatTextWas)
{
    const auto delete_to_third_block = [](Document& doc, Selection& own) {
        // The selection runs from the caret in "one" to offset 3 of the third block, which removes
        // "e", all of the second block and "thr". What is left of the two end blocks is not
        // joined.
        own.anchor = {.node = doc.get(doc.root).children.at(2), .offset = 3};
        delete_selection(doc, own);
    };
    // Both carets stand at the same place, which is marked once.
    expect_other_caret(delete_to_third_block, R"(p("on|e") p("tw^o") p("three"))", R"(p("on|") p("ee"))");
    // Here the caret stood after the removed part, at offset 4; with three letters gone before it,
    // it keeps its place between the two letters at 1.
    expect_other_caret(delete_to_third_block, R"(p("on|e") p("two") p("thre^e"))", R"(p("on|") p("e^e"))");
}

}  // namespace
}  // namespace quorvel

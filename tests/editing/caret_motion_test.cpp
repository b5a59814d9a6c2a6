#include <gtest/gtest.h>

#include "edit_cases.h"
#include "editing/caret_motion.h"
#include "editing/selecting.h"

namespace quorvel {
namespace {

TEST(CaretMotion, StepsStayInTheBlockAndEnterSpansOneByOne)
{
    expect_edits(
        move_right,
        {{R"(p("|é"))", R"(p("é|"))"}, {R"(p(em"a|" "b"))", R"(p(em"a" "|b"))"}, {R"(p("a|") p("b"))"}});
    expect_edits(
        move_left,
        {{R"(p("é|"))", R"(p("|é"))"}, {R"(p(em"a" "|b"))", R"(p(em"a|" "b"))"}, {R"(p("a") p("|b"))"}});
}

TEST(CaretMotion, WordsEndAtSeparatorsAndSpansAndContinueIntoTheNextBlock)
{
    expect_edits(move_word_right, {
                                      {R"(p("one|, twö_2 x"))", R"(p("one, twö_2| x"))"},
                                      {R"(p(strong"|ha" "lf"))", R"(p(strong"ha|" "lf"))"},
                                      {R"(p("a|") hr p("b c"))", R"(p("a") hr p("|b c"))"},
                                      {R"(p("a|"))"},
                                  });
    expect_edits(move_word_left, {
                                     {R"(p("x one, |two"))", R"(p("x |one, two"))"},
                                     {R"(p(strong"ha" "lf|"))", R"(p(strong"ha" "|lf"))"},
                                     {R"(p(em"one" " |two"))", R"(p(em"|one" " two"))"},
                                     {R"(p("a b") p("|c"))", R"(p("a b|") p("c"))"},
                                     {R"(p("|a"))"},
                                 });
}

TEST(CaretMotion, LeftFromTheStartOfABlockGoesToTheEndOfTheOneBefore)
{
    expect_edits(move_to_end_of_prev_node,
                 {
                     {R"(p("a" em"b") hr ul(li("|c")))", R"(p("a" em"b|") hr ul(li("c")))"},
                     {R"(ul(li("a" ul(li("b")))) p("|c"))", R"(ul(li("a" ul(li("b|")))) p("c"))"},
                     {R"(p("|a"))"},
                 });
}

TEST(CaretMotion, ReachesBothEndsOfTheDocument)
{
    expect_edits(move_to_document_start, {{R"(hr ul(li("a")) p("b|"))", R"(hr ul(li("|a")) p("b"))"}});
    expect_edits(move_to_document_end, {{R"(p("|a") p("b" em"c") hr)", R"(p("a") p("b" em"c|") hr)"}});
    Caret caret;
    EXPECT_FALSE(move_to_document_end(read_outline("hr").doc, caret));
}

TEST(Selecting, ADoubleClickTakesTheRunAroundItAndPrefersAWord)
{
    expect_selection_edits(select_word_at, {
                                               {R"(p("a wo|" em"rd" " b"))", R"(p("a ^wo" em"rd|" " b"))"},
                                               {R"(p("word|!"))", R"(p("^word|!"))"},
                                               {R"(p("a |word"))", R"(p("a ^word|"))"},
                                               {R"(p("a |  b"))", R"(p("a^   |b"))"},
                                               {R"(p("a?!|"))", R"(p("a^?!|"))"},
                                               {R"(p(|))"},
                                           });
}

TEST(Selecting, ExpandsFromTheBlockOutwards)
{
    expect_selection_edits(expand_selection,
                           {
                               {R"(ul(li("a|b") li("c")))", R"(ul(li("^ab|") li("c")))"},
                               {R"(p("x") ul(li("|ab^") li("c")))", R"(p("x") ul(li("^ab") li("c|")))"},
                               {R"(p("x") section(ul(li("^a") li("c|")) p("d")))",
                                R"(p("x") section(ul(li("^a") li("c")) p("d|")))"},
                               {R"(p("x") section(p("^a|")))", R"(p("^x") section(p("a|")))"},
                               {R"(p("|x") p("a^"))"},
                           });
}

TEST(Selecting, TextHasEmptyLinesBetweenBlocksAndLeavesOutWhatIsHidden)
{
    const auto [doc, selection] = read_outline(R"(p("a|b " math[src=x_1]) hr stretch(p("hidden")) p("c^d"))");
    const NodeId stretch = doc.get(doc.root).children[2];
    EXPECT_EQ(selected_text(doc, selection), "b $x_1$\n\nhidden\n\nc");
    EXPECT_EQ(selected_text(doc, selection, {&stretch, 1}), "b $x_1$\n\nc");

    const auto from_the_end = read_outline(R"(p("a^") p("b|"))");
    EXPECT_EQ(selected_text(from_the_end.doc, from_the_end.selection), "b");
}

}  // namespace
}  // namespace quorvel

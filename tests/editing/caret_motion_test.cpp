/*
 * Covers the moves of the caret by letter, word, block and document, the selections grown from a
 * place, and the text that a selection yields. The moves and selections are tables of outlines
 * before and after, with "|" for the caret and "^" for the other end; one outline alone means that
 * nothing is to happen. For the text there is also a second, plainer way to work it out,
 * joined_slices, and selected_text is compared with it over random documents and selections.
 */
#include <algorithm>
#include <array>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "edit_cases.h"
#include "editing/block_text.h"
#include "editing/caret_motion.h"
#include "editing/selecting.h"

namespace quorvel {
namespace {

TEST(CaretMotion, StepsStayInTheBlockAndEnterSpansOneByOne)
{
    // A letter such as "é" is one step, though it takes two bytes. Crossing from one span to the
    // next is a step of its own that passes no letter, and the end of the block stops the caret.
    expect_edits(
        move_right,
        {{R"(p("|é"))", R"(p("é|"))"}, {R"(p(em"a|" "b"))", R"(p(em"a" "|b"))"}, {R"(p("a|") p("b"))"}});
    expect_edits(
        move_left,
        {{R"(p("é|"))", R"(p("|é"))"}, {R"(p(em"a" "|b"))", R"(p(em"a|" "b"))"}, {R"(p("a") p("|b"))"}});
}

TEST(CaretMotion, WordsEndAtSeparatorsAndSpansAndContinueIntoTheNextBlock)
{
    // From the end of "one" the move skips the comma and the space and stops after "twö_2", so
    // digits and underscores belong to a word. The end of a span stops it even inside a word. From
    // the end of a block it goes to the start of the next text, past the rule, and does not take
    // the first word there as well.
    expect_edits(move_word_right, {
                                      {R"(p("one|, twö_2 x"))", R"(p("one, twö_2| x"))"},
                                      {R"(p(strong"|ha" "lf"))", R"(p(strong"ha|" "lf"))"},
                                      {R"(p("a|") hr p("b c"))", R"(p("a") hr p("|b c"))"},
                                      {R"(p("a|"))"},
                                  });
    // The same in the other direction, with stops at the starts of words; from the start of a
    // block the caret goes to the end of the one before.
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
    // The block before is the last one with text in reading order: a rule is passed over, and a
    // nested list is entered down to its last item.
    expect_edits(move_to_end_of_prev_node,
                 {
                     {R"(p("a" em"b") hr ul(li("|c")))", R"(p("a" em"b|") hr ul(li("c")))"},
                     {R"(ul(li("a" ul(li("b")))) p("|c"))", R"(ul(li("a" ul(li("b|")))) p("c"))"},
                     {R"(p("|a"))"},
                 });
}

TEST(CaretMotion, ReachesBothEndsOfTheDocument)
{
    // The ends are those of the first and last blocks with text, so the rules at the edges do not
    // count.
    expect_edits(move_to_document_start, {{R"(hr ul(li("a")) p("b|"))", R"(hr ul(li("|a")) p("b"))"}});
    expect_edits(move_to_document_end, {{R"(p("|a") p("b" em"c") hr)", R"(p("a") p("b" em"c|") hr)"}});
    Caret caret;
    // A document with nothing but a rule has no place for a caret, and the move reports that.
    EXPECT_FALSE(move_to_document_end(read_outline("hr").doc, caret));
}

TEST(Selecting, ADoubleClickTakesTheRunAroundItAndPrefersAWord)
{
    // A word is taken whole across its spans, and it wins over the punctuation or space on the
    // caret's other side. Between blanks the run of blanks is taken, and next to punctuation alone
    // the run of punctuation. An empty block has no run.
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
    // Each use takes one more layer: the block, the list, the section, then the document. A
    // selection made backwards counts as the same range, and the result has its anchor at the
    // start. The last case already covers the whole document and cannot grow.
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
    // Without a list of hidden blocks the stretch is read like any other. The math comes out
    // between dollar signs, and the rule leaves no line.
    EXPECT_EQ(selected_text(doc, selection), "b $x_1$\n\nhidden\n\nc");
    EXPECT_EQ(selected_text(doc, selection, {&stretch, 1}), "b $x_1$\n\nc");

    const auto from_the_end = read_outline(R"(p("a^") p("b|"))");
    // The selection takes no text from the first block, so no blank line may come before "b".
    EXPECT_EQ(selected_text(from_the_end.doc, from_the_end.selection), "b");
}

/// The slice of each block of a selection, in order, joined by blank lines: what a copy of it reads.
std::string joined_slices(const Document& doc, const Selection& selection, std::span<const NodeId> skip)
{
    // A block under a skipped node is still read when one end of the selection stands in it.
    std::vector<NodeId> hidden;
    for (const NodeId top : skip)
        for (const NodeId id : text_nodes(doc, top))
            if (id != selection.anchor.node && id != selection.active.node)
                hidden.push_back(id);
    std::string text;
    // The range is put in document order first, so the selection may run either way.
    for (const auto& [start, end] : ranges_by_block(doc, ordered_range(doc, selection))) {
        if (std::ranges::find(hidden, start.node) != hidden.end())
            continue;
        // Empty slices at the front leave no blank lines, but one in the middle does: "a", "" and
        // "b" give "a", four newlines and "b".
        if (!text.empty())
            text += "\n\n";
        text += slice_node_text(doc.get(start.node), start, end);
    }
    return text;
}

TEST(SelectedText, ReadsTheSliceOfEachBlockBetweenAnyTwoPlacesJoinedByBlankLines)
{
    // The mix has letters of several bytes, math, several spans in a block, empty blocks, nested
    // blocks, hidden text and a rule, which has no text at all.
    const std::array<std::string_view, 10> blocks = {R"(p("a plain line"))",
                                                     R"(p(em"ém" " and " strong"ü"))",
                                                     R"(p("x " math[src=x_1] " y"))",
                                                     R"(p(""))",
                                                     R"(hr)",
                                                     R"(stretch(p("hidden") p("too")))",
                                                     R"(ul(li("one") li("two")))",
                                                     R"(table(tr(td("秋") td(""))))",
                                                     R"(quote("quoted" code" words"))",
                                                     R"(codeblock("int x;"))"};
    // The fixed seed makes a failure come back on the next run.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t count) {
        // The count must be at least 1, as 0 less one would wrap round to a huge bound.
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int document = 0; document < 60; ++document) {
        std::string outline;
        // The number of blocks, from 1 to 12, is drawn once, before the loop.
        for (std::size_t block = 0, count = 1 + pick(12); block < count; ++block)
            outline += std::string(blocks[pick(blocks.size())]) + " ";
        const Document doc = read_outline(outline).doc;
        const std::vector<NodeId> texts = text_nodes(doc, doc.root);
        // An outline made up of rules alone has no block to pick a place in.
        if (texts.empty())
            continue;
        std::vector<NodeId> stretches;
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (node.kind == NodeKind::Stretch)
                stretches.push_back(node.id);
        const auto random_place = [&] {
            const NodeView node = doc.get(texts[pick(texts.size())]);
            // A block without spans has just one place, and pick could not choose among none.
            if (node.spans.empty())
                return Caret{node.id};
            const auto span = static_cast<std::uint32_t>(pick(node.spans.size()));
            // One more than the length lets the caret stand at the end of the span too: a length
            // of 5 gives offsets 0 to 5.
            const auto offset = static_cast<std::uint32_t>(pick(node.spans[span].text.length() + 1));
            return Caret{node.id, span, offset};
        };
        for (int each = 0; each < 20; ++each) {
            // The two places are drawn separately, so selections running backwards and empty ones
            // can come up as well.
            const Selection selection{random_place(), random_place()};
            EXPECT_EQ(selected_text(doc, selection), joined_slices(doc, selection, {})) << outline;
            // The same selection again with the stretches hidden, which includes selections that
            // begin or end inside one.
            EXPECT_EQ(selected_text(doc, selection, stretches), joined_slices(doc, selection, stretches))
                << outline;
        }
    }
}

}  // namespace
}  // namespace quorvel

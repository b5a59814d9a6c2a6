/*
 * Checks that the section marks of a document, and the places of its nodes, come out the same
 * whichever way they are found. The main pattern is to change a document, lay it out in a band,
 * build the marks from height hints or a memo, and compare them with a build without the memo or
 * with a layout of the whole document. Hints, folds and memo live on across the steps of a test,
 * and the request and inputs point at them, so a step meets what earlier ones left. Further tests
 * ask whether marks outlast an edit, and the last splits glyphs into runs.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "layout/glyph_runs.h"
#include "layout/section_marks.h"
#include "seeded_steps.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

// A node's first place stands; a node never placed, below the greatest id placed or beyond it, has none; and
// two lists are equal where they place the same nodes alike.
TEST(NodePositions, KeepTheFirstPlaceOfANodeAndNoneForOneNotPlaced)
{
    NodePositions positions;
    EXPECT_EQ(positions.find(3), std::nullopt);
    // Node 7 goes in before node 2, yet placed() below gives 2 first: its order is that of the ids
    // and not that of placing. The later 90 for node 7 changes nothing.
    positions.try_emplace(7, 0);
    positions.try_emplace(2, -40.5);
    positions.try_emplace(7, 90);
    EXPECT_EQ(positions.find(7), 0);
    EXPECT_EQ(positions.at(2), -40.5);
    EXPECT_EQ(positions.find(3), std::nullopt);
    EXPECT_EQ(positions.find(5000), std::nullopt);
    // find answers an id without a place with nullopt, where at throws, so at is for nodes that
    // must have been placed.
    EXPECT_THROW((void)positions.at(3), std::out_of_range);
    EXPECT_EQ(positions.placed(), (std::vector<std::pair<NodeId, double>>{{2, -40.5}, {7, 0}}));

    NodePositions other;
    other.try_emplace(2, -40.5);
    EXPECT_NE(positions, other);
    other.try_emplace(7, 0);
    EXPECT_EQ(positions, other);
    // One place more makes the lists differ, even for an id far past those already held.
    positions.try_emplace(3000, 1);
    EXPECT_NE(positions, other);
}

// The places of a long document's nodes, which grow by doubling as they are made, have room for its ids and
// no more: 70,000 paragraphs would otherwise take room for 98,304.
TEST(NodePositions, HoldRoomForTheDocumentsIdsAndNoMore)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    LayoutResult layout;
    NodeId last = kNoNode;
    for (int paragraph = 0; paragraph < 70'000; ++paragraph) {
        last = doc.create(NodeKind::Paragraph, root);
        // Boxes lie 20 apart, so the last one is at 20 * 69,999 = 1,399,980, which a float still
        // holds exactly.
        layout.boxes.push_back({last, 0, 20.0f * static_cast<float>(paragraph), 50, 20});
    }
    // Held by pointer so that the list alone can be freed between the two readings of the
    // allocator below.
    auto positions = std::make_unique<NodePositions>();
    build_section_marks(doc, layout, {.line_height = 20}, positions.get());
    // The last paragraph has the greatest id, so finding it shows that the list really reaches to
    // the end before its size is judged.
    ASSERT_TRUE(positions->find(last));
    const std::size_t held = test::allocated();
    positions.reset();
    // What reset gives back is the size of the list. For some 70,000 ids the bound is about
    // 560,000 bytes plus 4,096 to spare, while room for 98,304 places of 8 bytes would be 786,432
    // and fail.
    EXPECT_LT(held - test::allocated(), doc.next_id() * sizeof(double) + (4 << 10));
}

// Only the outer section and the loose heading get a box here. The places of the heading, the
// inner section and its paragraph have to be worked out from the outer box and the line height.
TEST(SectionMarks, EstimatesWhatHasNoBoxAndStopsAtFolds)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId outer = doc.create(NodeKind::Section, root);
    doc.edit(doc.create(NodeKind::Heading, outer)).level = 12;
    const NodeId inner = doc.create(NodeKind::Section, outer);
    const NodeId text = doc.create(NodeKind::Paragraph, inner);
    const NodeId loose = doc.create(NodeKind::NumberedHeading, root);
    LayoutResult layout;
    layout.boxes = {{outer, 0, 100, 50, 300}, {loose, 0, 400, 50, 20}};

    NodePositions positions;
    // The outer section is marked at its box, 100, and the level 12 of its heading comes out as 8.
    // That heading has no box and counts as one line of 20, so the inner section starts at 100 +
    // 20 = 120. It holds no heading but still gets a mark, of level 2.
    const std::vector<SectionMark> all{{100, 8}, {120, 2}, {400, 1}};
    EXPECT_EQ(build_section_marks(doc, layout, {.line_height = 20}, &positions), all);
    // The paragraph is the first thing in the inner section, so it shares its place of 120.
    EXPECT_EQ(positions.at(text), 120);

    // A folded section keeps its own mark, while those of the sections inside it go.
    const std::unordered_set<NodeId> folded{outer};
    const std::vector<SectionMark> shown{{100, 8}, {400, 1}};
    EXPECT_EQ(build_section_marks(doc, layout, {.folded_sections = &folded}), shown);
}

/// Chapters whose sections hold a heading, prose and a quote, laid out in a band with height hints.
class RememberedSectionMarks : public EngineFixture {
protected:
    // Each chapter has four children, a heading and three parts, and each part has a heading, a
    // paragraph and a quote. The tests reach nodes by these indexes, so a change of the order here
    // changes what they edit.
    RememberedSectionMarks()
    {
        request.height_hints = &hints;
        // Enough of them for the layout to step over them in runs.
        for (int chapter = 0; chapter < 140; ++chapter) {
            const NodeId outer = add(root, NodeKind::Section);
            add(outer, NodeKind::Heading, "Chapter");
            for (int part = 0; part < 3; ++part) {
                const NodeId inner = add(outer, NodeKind::Section);
                doc.edit(add(inner, NodeKind::Heading, "Part")).level = 2;
                add(inner, NodeKind::Paragraph, "Some words of prose that run on for a while.");
                add(inner, NodeKind::Quote, "A quote.");
            }
        }
    }

    /// Lays out a band from `top`, and compares the marks from the memo with those found afresh. More
    /// layouts may come between two builds, as they do when a view keeps its place.
    void expect_as_built_afresh(double top, const char* step, int layouts = 1)
    {
        // The band is 400 high, a small part of the 140 chapters, so those further down are out of
        // sight and known by their hints.
        request.viewport = {top, top + 400, 100};
        for (int layout = 0; layout < layouts; ++layout)
            lay_out();
        // Both builds of a step use the same memo, first without positions and then with them. The
        // second thus shows that a memo filled by a build that asked for no positions can still
        // serve one that does.
        for (const bool with_positions : {false, true}) {
            NodePositions remembered;
            NodePositions afresh;
            NodePositions* const positions = with_positions ? &remembered : nullptr;
            const std::vector<SectionMark> marks =
                build_section_marks(doc, result, {&hints, &folded, 18, &memo}, positions);
            // Leaving out the memo is what makes this build a fresh one; hints, folds and line
            // height are the same.
            EXPECT_EQ(marks, build_section_marks(doc, result, {&hints, &folded, 18},
                                                 with_positions ? &afresh : nullptr))
                << step;
            // The memo must be able to give back by itself the marks of the build that last used
            // it.
            EXPECT_EQ(kept_section_marks(memo), marks) << step;
            // In the round without positions both lists are empty and equal, so this tells
            // something only in the second round.
            EXPECT_EQ(remembered, afresh) << step;
        }
    }

    NodeId chapter(std::size_t index) const { return doc.get(root).children.at(index); }
    // Child 0 of a chapter is its heading, so part 0 is child 1. The tree is read as it stands at
    // the call: once a part is taken out, the indexes of those after it in the chapter shift.
    NodeId part(std::size_t chapter_index, std::size_t index) const
    {
        return doc.get(chapter(chapter_index)).children.at(index + 1);
    }

    HeightHints hints;
    std::unordered_set<NodeId> folded;
    // Kept from one step to the next on purpose, since what is tested is whether records of an
    // earlier state lead a later build astray.
    SectionMarkMemo memo;
};

// The steps build on one another in this order, with one memo throughout. A record that should
// have been dropped at one step would show as a difference at that step or a later one.
TEST_F(RememberedSectionMarks, AreThoseBuiltAfreshAfterEditsUndoScrollingAndFolds)
{
    expect_as_built_afresh(0, "measuring");
    expect_as_built_afresh(0, "stepping over");
    // Guards the rest of the test: with an empty memo the comparisons would hold without any block
    // having been remembered.
    EXPECT_FALSE(memo.blocks.empty());
    // A whole copy, taken before the first edit, so that assigning it back undoes three changes at
    // once: the heading's level, the longer paragraph and the part taken out.
    const Document before = doc;

    // Chapter 20 lies well below a band that ends at 400, so the change has to be noticed without
    // the heading being in view.
    const NodeId far_heading = doc.get(part(20, 1)).children.front();
    doc.edit(far_heading).level = 3;
    expect_as_built_afresh(0, "a heading out of sight", 2);
    doc.edit(doc.get(part(0, 0)).children[1]).spans[0].text += " And more words, enough for a second line.";
    expect_as_built_afresh(0, "a longer paragraph in sight");
    doc.detach(part(25, 2));
    expect_as_built_afresh(0, "a part taken out");
    doc = before;
    expect_as_built_afresh(0, "undone");
    expect_as_built_afresh(result.height / 2, "scrolled");
    folded.insert(part(1, 0));
    // A fold is a matter of the set and not of the document, so no edit goes with it. The hints
    // for the part are therefore dropped by hand.
    hints.forget(doc, part(1, 0));
    expect_as_built_afresh(result.height / 2, "folded");
    // Fresh hints measure the blocks again in the same order, but under new numbers.
    doc.edit(far_heading).level = 4;
    // Assigned in place, so the pointer to the hints in the request stays good. The memo is not
    // cleared and still holds what it took from the old hints.
    hints = {};
    expect_as_built_afresh(result.height / 2, "hints replaced", 2);
    // The memo and the hints still speak of nodes from the long document, while the new one has
    // nothing but its root.
    doc = Document{};
    doc.create(NodeKind::Doc);
    expect_as_built_afresh(0, "another document");
}

// Right marks alone would not show that the memo saves work, so the counts of the memo are tested
// too: how many blocks the last build read, and how many it keeps.
TEST_F(RememberedSectionMarks, OfBlocksThatOnlyMovedDownAreNotReadAgain)
{
    expect_as_built_afresh(0, "measuring");
    expect_as_built_afresh(0, "stepping over");
    const std::size_t remembered = memo.blocks.size();
    // With more than 100 blocks remembered, a build that reads two at most has clearly taken the
    // rest from the memo.
    ASSERT_GT(remembered, 100u);

    // A line more at the top moves every chapter below it, and changes none of them.
    doc.edit(doc.get(part(0, 0)).children[1]).spans[0].text += " And more words, enough for a second line.";
    expect_as_built_afresh(0, "a longer paragraph in sight");
    EXPECT_LE(memo.blocks_read, 2u);
    // The blocks that moved keep their records; they are neither dropped nor entered twice.
    EXPECT_EQ(memo.blocks.size(), remembered);

    // A chapter out of sight that changes is read again, and only that one.
    doc.edit(doc.get(part(30, 1)).children.front()).level = 3;
    expect_as_built_afresh(0, "a heading out of sight", 2);
    EXPECT_EQ(memo.blocks_read, 1u);
}

/// A long flow of small blocks of every kind that holds others, sections of one heading, figures with a
/// caption and footnotes, with rules and a few chapters of many parts among them; changed by seeded edits,
/// scrolls, folds and resizes.
class SmallBlocksSectionMarks : public SeededSteps {
protected:
    // The numbers 0 to 1199 give 240 blocks for each remainder by 5. Of the 240 with remainder 4,
    // the twelve numbered 4, 104 and so on to 1104 become chapters and the other 228 plain
    // paragraphs.
    SmallBlocksSectionMarks()
    {
        for (int block = 0; block < 1200; ++block)
            add_small_block(root, block);
    }

    void add_small_block(NodeId parent, int number)
    {
        const std::string name = std::to_string(number);
        switch (number % 5) {
        case 0: {
            const NodeId section = add(parent, NodeKind::Section);
            // Levels go round from 1 to 3: number 5 gives 1 + 5 % 3 = 3, number 10 gives 2 and
            // number 15 gives 1.
            doc.edit(add(section, NodeKind::Heading, "Heading " + name)).level = 1 + number % 3;
            break;
        }
        case 1: {
            const NodeId figure = add(parent, NodeKind::Figure);
            doc.edit(add(figure, NodeKind::Image)).set_src("missing" + name + ".png");
            add(figure, NodeKind::Caption, "Caption " + name);
            break;
        }
        case 2: {
            const NodeId note = add(parent, NodeKind::Footnote);
            doc.edit(note).set_label("n" + name);
            add(note, NodeKind::Paragraph, "The note " + name);
            break;
        }
        case 3: add(parent, NodeKind::Rule); break;
        default:
            // Remainder 4 by 100 implies remainder 4 by 5, so such a number does arrive in this
            // branch. Chapters are the blocks with enough in them for the memo to keep.
            if (number % 100 == 4)
                add_chapter(parent, name);
            else
                add(parent, NodeKind::Paragraph, "Words " + name);
        }
    }

    // A chapter has four children where the sections of add_small_block have one. check() relies
    // on that difference to tell which blocks the memo may hold.
    void add_chapter(NodeId parent, const std::string& name)
    {
        const NodeId chapter = add(parent, NodeKind::Section);
        add(chapter, NodeKind::Heading, "Chapter " + name);
        for (int part = 0; part < 3; ++part) {
            const NodeId inner = add(chapter, NodeKind::Section);
            doc.edit(add(inner, NodeKind::Heading, "Part")).level = 2;
            add(inner, NodeKind::Paragraph, "Some words of prose that run on for a while.");
        }
    }

    // The root must still have a child, as the index is drawn below their number. Blocks already
    // taken out are not drawn, since the children are read at each call.
    NodeId any_block() { return doc.get(root).children.at(pick(doc.get(root).children.size())); }

    // Makes one random change and picks where the next band starts; check() does the laying out.
    // before_edit() comes ahead of the changes to the document, to which undo() is the
    // counterpart. Folds and widths lie outside the document and go without it.
    void step() override
    {
        switch (pick(7)) {
        case 0: {
            before_edit();
            const NodeView block = doc.get(any_block());
            // Rules and plain paragraphs have no children, and the step then changes nothing. The
            // first child is a heading in a section but an image in a figure and a paragraph in a
            // note, so the level is also set where it is not that of a heading.
            if (!block.children.empty())
                doc.edit(block.children.front()).level = 1 + static_cast<int>(pick(4));
            break;
        }
        case 1: {
            before_edit();
            const NodeId block = any_block();
            if (!doc.get(block).children.empty())
                doc.edit(doc.get(block).children.back()).spans.at(0).text +=
                    " and a few words more, enough for a second line";
            break;
        }
        case 2:
            before_edit();
            doc.detach(any_block());
            break;
        case 3:
            before_edit();
            // The number decides the kind as it does in the constructor: 10 of the 1000 numbers
            // give a chapter, and the new block goes to the end of the document.
            add_small_block(root, static_cast<int>(pick(1000)));
            break;
        case 4: undo(); break;
        case 5: {
            const NodeId block = any_block();
            // Folds or unfolds: erase gives 1 for a section that was folded, and it is then left
            // open; otherwise it is put in. The test of the kind comes first, so no other block
            // gets into the set.
            if (doc.get(block).kind == NodeKind::Section && !folded.erase(block))
                folded.insert(block);
            hints.forget(doc, block);
            break;
        }
        default: pick_width();
        }
        // Starts the band at one of eight even steps, from the top to seven eighths of the height:
        // at a height of 8000, a pick of 3 gives 3000. The height is that of the last layout,
        // before this change, and counts as at least 1000.
        top = static_cast<double>(pick(8)) * std::max(result.height, 1000.0) / 8;
    }

    void check(int number) override
    {
        request.viewport = {top, top + 500, 100};
        // As a view does, a band is laid out again once its first layout has measured what it steps over.
        lay_out(request.width);
        lay_out(request.width);
        const std::string step = "step " + std::to_string(number);
        // As in the other fixture, the build without positions fills the memo first and the one
        // with positions then has to manage with it.
        for (const bool with_positions : {false, true}) {
            NodePositions remembered;
            NodePositions afresh;
            EXPECT_EQ(
                build_section_marks(doc, result, {&hints, &folded, 18, &memo},
                                    with_positions ? &remembered : nullptr),
                build_section_marks(doc, result, {&hints, &folded, 18}, with_positions ? &afresh : nullptr))
                << step;
            EXPECT_EQ(remembered, afresh) << step;
        }
        // A block of a few blocks that hold none is read again rather than kept: only chapters are.
        most_kept = std::max(most_kept, memo.blocks.size());
        // Besides being chapters, the blocks kept must still be in the document. That is asserted,
        // not merely expected, because the next lines read the node.
        for (const auto& [id, block] : memo.blocks) {
            ASSERT_TRUE(doc.has(id)) << step;
            EXPECT_EQ(doc.get(id).kind, NodeKind::Section) << step;
            EXPECT_GT(doc.get(id).children.size(), 1u) << step;
        }
    }

    std::unordered_set<NodeId> folded;
    SectionMarkMemo memo;
    // The greatest number of blocks the memo held at any check, gathered because a single check
    // may rightly find none.
    std::size_t most_kept = 0;
};

TEST_F(SmallBlocksSectionMarks, AreThoseBuiltAfreshAndKeepNoRecordOfASmallBlock)
{
    run_seeds(24);
    // Without this the tests on kept blocks in check() could pass by looping over an empty memo.
    EXPECT_GT(most_kept, 0u);
}

// What a band steps over is placed where a layout of it would put it: a heading at its box, below the
// spacing above it, so that its mark does not move when the band comes to it.
TEST_F(RememberedSectionMarks, StandWhereALayoutOfTheWholeDocumentPutsThem)
{
    // No memo here, so that only the hints can account for a difference between the band and the
    // whole.
    const SectionMarkInputs inputs{&hints, &folded, 18};
    // No viewport is set yet, so this lays out the whole document. It gives the places to compare
    // with and comes before the bands, which overwrite result.
    lay_out();
    NodePositions laid_out;
    const std::vector<SectionMark> whole = build_section_marks(doc, result, inputs, &laid_out);
    for (const double top : {0.0, result.height / 2}) {
        request.viewport = {top, top + 400, 100};
        lay_out();
        // Makes sure that the band did step over something; a full layout would be compared with
        // itself.
        ASSERT_TRUE(result.partial);
        NodePositions positions;
        const std::vector<SectionMark> marks = build_section_marks(doc, result, inputs, &positions);
        // Asserted because the loop below uses one index for both lists.
        ASSERT_EQ(marks.size(), whole.size());
        for (std::size_t mark = 0; mark < marks.size(); ++mark) {
            EXPECT_EQ(marks[mark].level, whole[mark].level);
            EXPECT_NEAR(marks[mark].y, whole[mark].y, 1e-6) << "mark " << mark << ", band from " << top;
        }
        // Goes through the nodes that the whole layout placed, and at throws for one that the band
        // left without a place, so a node left out fails the test as well.
        for (const auto& [node, y] : laid_out.placed())
            EXPECT_NEAR(positions.at(node), y, 1e-6) << "node " << node << ", band from " << top;
    }
}

// The same where paragraphs take turns with notes that hold a heading, as in a file of many notes: the runs
// of the two kinds stand for their hints, and the heading inside each note stepped over is read from them.
TEST_F(EngineFixture, MarksInsideBlocksOfTwoKindsInTurnStandWhereALayoutOfTheWholeDocumentPutsThem)
{
    using enum NodeKind;
    HeightHints hints;
    request.height_hints = &hints;
    // Each round makes a paragraph, a note and a heading inside the note, in that order. The ids
    // of the root's children thus go up by unequal steps, which the count of runs below looks for.
    for (int number = 0; number < 600; ++number) {
        const std::string name = std::to_string(number);
        add(root, Paragraph, "Words " + name);
        const NodeId note = add(root, Footnote);
        doc.edit(note).set_label("n" + name);
        doc.edit(add(note, Heading, "Heading " + name)).level = 2;
    }
    lay_out();
    NodePositions laid_out;
    const std::vector<SectionMark> whole = build_section_marks(doc, result, {&hints, nullptr, 18}, &laid_out);
    ASSERT_EQ(whole.size(), 600u);
    for (const double top : {0.0, result.height / 2}) {
        request.viewport = {top, top + 400, 100};
        lay_out();
        lay_out();
        ASSERT_TRUE(result.partial);
        // Counts the blocks whose run can stand for its hints and mixes the two kinds. With ids
        // 10, 11 and 13 for a paragraph, a note and the next paragraph, the steps are 1 and 2; a
        // run of one kind alone would have even steps. The size is tested before the third id is
        // read.
        const std::size_t standing = std::ranges::count_if(doc.get(root).children, [&](NodeId id) {
            const HeightHints::Run* run = hints.run(id);
            return run && run->can_stand() && run->ids.follow() && run->ids.size() > 2 &&
                   run->ids[1] - run->ids[0] != run->ids[2] - run->ids[1];
        });
        // Shows that such mixed runs were in use, without which the comparisons below would not
        // test them.
        EXPECT_GT(standing, 2u) << "band from " << top;
        NodePositions positions;
        const std::vector<SectionMark> marks =
            build_section_marks(doc, result, {&hints, nullptr, 18}, &positions);
        ASSERT_EQ(marks.size(), whole.size());
        for (std::size_t mark = 0; mark < marks.size(); ++mark)
            EXPECT_NEAR(marks[mark].y, whole[mark].y, 1e-6) << "mark " << mark << ", band from " << top;
        for (const auto& [node, y] : laid_out.placed())
            EXPECT_NEAR(positions.at(node), y, 1e-6) << "node " << node << ", band from " << top;
    }
}

// The same of headings that their parent places itself: the title of a thread, above its messages, and
// headings in columns side by side, and in the blocks after the columns.
TEST_F(EngineFixture, MarksOfHeadingsPlacedByTheirParentStandWhereALayoutOfTheWholeDocumentPutsThem)
{
    using enum NodeKind;
    HeightHints hints;
    request.height_hints = &hints;
    const auto heading = [&](NodeId parent, const char* text, int level) {
        doc.edit(add(parent, Heading, text)).level = level;
    };
    // Each shape fills one chapter, and the loop below builds a document of 140 such chapters for
    // it. The name goes into the messages, so that a failure tells which shape it came from.
    const std::vector<std::pair<const char*, std::function<void(NodeId)>>> shapes = {
        {"a thread",
         [&](NodeId chapter) {
             const NodeId thread = add(chapter, Thread);
             heading(thread, "Talk", 2);
             for (int message = 0; message < 2; ++message)
                 add(add(thread, Message), Paragraph, "A message of a few words.");
         }},
        {"columns",
         [&](NodeId chapter) {
             const NodeId columns = add(chapter, Columns);
             for (const char* side : {"Left", "Right"}) {
                 const NodeId column = add(columns, Column);
                 // The texts differ in length so that the headings below them need not stand at
                 // the same height in the two columns.
                 add(column, Paragraph, side[0] == 'L' ? "Short." : "A longer side that runs over lines.");
                 heading(column, side, 3);
                 add(column, Paragraph, "More.");
             }
             // A child of the columns block itself and not of a column, so that it comes after
             // both sides.
             heading(columns, "After the columns", 3);
         }},
        {"an open stretch with a short form",
         [&](NodeId chapter) {
             const NodeId stretch = add(chapter, Stretch);
             doc.edit(stretch).expanded = true;
             add(add(stretch, Summary), Paragraph, "In short.");
             heading(stretch, "At length", 2);
             add(stretch, Paragraph, "The long form, which the short one stands for when folded.");
         }},
        {"a folded stretch with a short form",
         [&](NodeId chapter) {
             // Left unexpanded, with a heading in the short form and one in the folded text, so
             // the band has to agree with the whole layout on which of them count.
             const NodeId stretch = add(chapter, Stretch);
             doc.edit(stretch).set_summary("Read more");
             const NodeId summary = add(stretch, Summary);
             heading(summary, "In short", 2);
             add(summary, Paragraph, "The short form.");
             heading(stretch, "At length", 2);
             add(stretch, Paragraph, "The long form, folded away.");
         }},
    };
    for (const auto& [shape, make] : shapes) {
        // Starts over for each shape: a new document, empty hints and no viewport, so that the
        // first layout is whole again. The fixture's root is used for the new document too, which
        // relies on the first node made having the same id.
        doc = Document{};
        doc.create(Doc);
        hints = {};
        request.viewport = {};
        for (int chapter = 0; chapter < 140; ++chapter) {
            const NodeId section = add(root, Section);
            heading(section, "Chapter", 1);
            make(section);
        }
        const SectionMarkInputs inputs{&hints, nullptr, 18};
        // A hint keeps where a block lies in its parent as a float, as it keeps its box.
        constexpr double kFloatPlaces = 1e-4;
        lay_out(400);
        NodePositions laid_out;
        const std::vector<SectionMark> whole = build_section_marks(doc, result, inputs, &laid_out);
        for (const double top : {0.0, result.height / 2}) {
            request.viewport = {top, top + 400, 100};
            lay_out(400);
            ASSERT_TRUE(result.partial) << shape;
            NodePositions positions;
            const std::vector<SectionMark> marks = build_section_marks(doc, result, inputs, &positions);
            ASSERT_EQ(marks.size(), whole.size()) << shape;
            // Floats between 256 and 512 lie about 0.00003 apart, so places put together from them
            // cannot meet the 1e-6 of the tests above, but do keep within 1e-4.
            for (std::size_t mark = 0; mark < marks.size(); ++mark)
                EXPECT_NEAR(marks[mark].y, whole[mark].y, kFloatPlaces)
                    << shape << ", mark " << mark << ", from " << top;
            for (const auto& [node, y] : laid_out.placed())
                EXPECT_NEAR(positions.at(node), y, kFloatPlaces)
                    << shape << ", node " << node << ", from " << top;
        }
    }
}

// A basis is taken from one layout and asked after an edit whether its marks still hold. The steps
// share one document and their edits add up, but each takes a new basis first, so an answer is
// about its own edit alone.
TEST_F(RememberedSectionMarks, StandOnTheirBasisWhileEveryBlockStaysWhereItWas)
{
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool keeps_basis;
    };
    // Taken once as an id, so the later steps reach the same node even after it has become a
    // heading.
    const NodeId prose = doc.get(part(0, 0)).children[1];
    // Marks carry a place and a level but no text. A word that fits its line therefore keeps the
    // basis, in prose or in a heading, while a new line, another level, a new heading or a fold
    // does not.
    const Step steps[] = {
        {"a word in a line that has room", [&] { doc.edit(prose).spans[0].text += " x"; }, true},
        {"a second line", [&] { doc.edit(prose).spans[0].text += std::string(120, 'w'); }, false},
        {"a heading one level down", [&] { doc.edit(doc.get(part(0, 1)).children.front()).level = 3; },
         false},
        {"a word in a heading", [&] { doc.edit(doc.get(part(0, 1)).children.front()).spans[0].text += "s"; },
         true},
        {"prose become a heading", [&] { doc.edit(prose).kind = NodeKind::Heading; }, false},
        {"a heading out of sight", [&] { doc.edit(doc.get(part(20, 1)).children.front()).level = 3; }, false},
        {"a fold", [&] { folded.insert(part(0, 2)); }, false},
    };
    // Holds pointers, so the last step's fold is seen through the same inputs that the basis was
    // taken with.
    const SectionMarkInputs inputs{&hints, &folded, 18, &memo};
    request.viewport = {0, 400, 100};
    // As a view does, each layout is made in the room of the one before.
    request.earlier = &result;
    for (const Step& step : steps) {
        // The first layout measures, the second steps over what it measured.
        lay_out();
        lay_out();
        NodePositions positions;
        const std::vector<SectionMark> marks = build_section_marks(doc, result, inputs, &positions);
        // Taken from the same layout as the marks and before the edit; later it would already
        // describe the changed document.
        const SectionMarkBasis basis = section_mark_basis(doc, result, inputs);
        step.edit();
        lay_out();
        const bool holds = section_marks_hold(basis, doc, result, inputs);
        EXPECT_TRUE(section_mark_basis(doc, result, inputs).vouched) << step.name;
        EXPECT_EQ(holds, step.keeps_basis) << step.name;
        NodePositions positions_after;
        // Where the basis holds, a new build must give the very same marks and places, which is
        // what allows a caller to keep the old ones.
        if (holds) {
            EXPECT_EQ(build_section_marks(doc, result, inputs, &positions_after), marks) << step.name;
            EXPECT_EQ(positions_after, positions) << step.name;
        }
    }
}

// With no marks there is nothing that can move, so such a basis holds through edits and scrolling
// until a heading appears.
TEST_F(EngineFixture, MarksOfADocumentWithoutHeadingsHoldWhereverItsBlocksMoveUntilOneIsPutIn)
{
    HeightHints hints;
    SectionMarkMemo memo;
    const SectionMarkInputs inputs{&hints, nullptr, 18, &memo};
    request.height_hints = &hints;
    for (int paragraph = 0; paragraph < 400; ++paragraph)
        add(root, NodeKind::Paragraph, "A few words of a paragraph " + std::to_string(paragraph));
    request.viewport = {0, 400, 100};
    lay_out();
    lay_out();
    EXPECT_TRUE(build_section_marks(doc, result, inputs).empty());
    // Marks are followed only from a basis that has some, so the memo keeps no pieces of a document
    // without any; the places of its nodes are those that a build without the memo finds.
    EXPECT_TRUE(memo.pieces.empty());
    EXPECT_TRUE(memo.piece_of.empty());
    NodePositions remembered;
    NodePositions plain;
    build_section_marks(doc, result, inputs, &remembered);
    build_section_marks(doc, result, {&hints, nullptr, 18}, &plain);
    EXPECT_EQ(remembered, plain);
    const SectionMarkBasis basis = section_mark_basis(doc, result, inputs);
    EXPECT_TRUE(basis.markless);
    EXPECT_TRUE(basis.boxes.empty());

    const NodeId first = doc.get(root).children.front();
    // A much longer first paragraph and a band further down change both where blocks lie and what
    // is in sight, and the basis must hold all the same.
    doc.edit(first).spans[0].text += std::string(400, 'w');
    request.viewport = {3000, 3400, 100};
    lay_out();
    EXPECT_TRUE(section_marks_hold(basis, doc, result, inputs));

    // Paragraph 200 turns into a heading without any node being added, so it is the kind that has
    // to be noticed and not the number of blocks.
    doc.edit(doc.get(root).children[200]).kind = NodeKind::Heading;
    lay_out();
    EXPECT_FALSE(section_marks_hold(basis, doc, result, inputs));
    const std::vector<SectionMark> marks = build_section_marks(doc, result, inputs);
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks, build_section_marks(doc, result, {&hints, nullptr, 18}));
    // Now that there is a mark to follow, the memo keeps one piece for each of the root's 400
    // children, those without a heading included.
    EXPECT_EQ(memo.pieces.size(), doc.get(root).children.size());
}

/// A long table under a heading, laid out in a band: its rows out of sight have boxes, their cells none.
class SectionMarksOfALongTable : public EngineFixture {
protected:
    SectionMarksOfALongTable()
    {
        request.height_hints = &hints;
        request.viewport = {0, 400, 100};
        // As a view does, so that the rows' boxes are taken over from one layout to the next.
        request.earlier = &result;
        add(root, NodeKind::Heading, "Rows");
        table = add(root, NodeKind::Table);
        for (int number = 0; number < 300; ++number) {
            const NodeId row = add(table, NodeKind::Row);
            // Only the first cell of a row is kept, so cells[n] is in row n: cells[2] is in sight
            // from the top, while cells[200] and cells[250] are far below the band.
            cells.push_back(add(row, NodeKind::Cell, std::to_string(number)));
            add(row, NodeKind::Cell, "ab");
        }
        // Twice, so that the tests start from a band that steps over rows already measured.
        lay_out();
        lay_out();
    }

    /// The marks, which a build that reads every row finds too.
    std::vector<SectionMark> marks()
    {
        std::vector<SectionMark> marks = build_section_marks(doc, result, inputs());
        EXPECT_EQ(marks, build_section_marks(doc, result, {&hints, nullptr, 18}));
        return marks;
    }
    SectionMarkInputs inputs() { return {&hints, nullptr, 18, &memo}; }

    HeightHints hints;
    SectionMarkMemo memo;
    NodeId table = kNoNode;
    std::vector<NodeId> cells;
};

TEST_F(SectionMarksOfALongTable, HoldWhileACellInSightIsTypedIntoButNotForAHeadingInACellOutOfSight)
{
    const SectionMarkBasis basis = section_mark_basis(doc, result, inputs());
    const std::vector<SectionMark> before = marks();
    // One letter more leaves the row at its height, so the heading above the table stays the only
    // mark and does not move.
    doc.edit(cells[2]).spans[0].text += "x";
    lay_out();
    ASSERT_TRUE(section_marks_hold(basis, doc, result, inputs()));
    EXPECT_EQ(marks(), before);

    // The cell has no box of its own, being out of sight, so the heading in it has to be found by
    // way of its row.
    doc.edit(doc.create(NodeKind::Heading, cells[250])).level = 2;
    lay_out();
    EXPECT_FALSE(section_marks_hold(basis, doc, result, inputs()));
    const std::vector<SectionMark> with_heading = marks();
    EXPECT_EQ(with_heading.size(), before.size() + 1);
    // Scrolls away and back, as the number of marks must not depend on which rows the band shows.
    for (const double top : {3000.0, 0.0}) {
        request.viewport = {top, top + 400, 100};
        lay_out();
        EXPECT_EQ(marks().size(), with_heading.size()) << top;
    }
    doc.detach(doc.get(cells[250]).children.front());
    lay_out();
    EXPECT_EQ(marks(), before);
}

TEST_F(SectionMarksOfALongTable, HoldWhileTheTableWidensButNotWhenItsRowsMove)
{
    // A heading below the table has a mark that moves as soon as a row grows, which the one above
    // the table would not show.
    add(root, NodeKind::Heading, "After");
    lay_out();
    lay_out();
    // Places are heights down the page only, so a wider column leaves them alone. Two words of 60
    // letters make a row taller and push down what follows, in sight or not.
    const struct {
        const char* edit;
        std::function<void()> change;
        bool holds;
    } steps[] = {
        {"a cell in sight widened", [&] { doc.edit(cells[2]).spans[0].text = "a much wider cell"; }, true},
        {"a cell out of sight widened", [&] { doc.edit(cells[250]).spans[0].text += " and more"; }, true},
        {"a row in sight made taller",
         [&] { doc.edit(cells[2]).spans[0].text = std::string(60, 'w') + " " + std::string(60, 'w'); },
         false},
        {"a row out of sight made taller",
         [&] { doc.edit(cells[200]).spans[0].text = std::string(60, 'w') + " " + std::string(60, 'w'); },
         false},
    };
    for (const auto& step : steps) {
        NodePositions positions;
        build_section_marks(doc, result, inputs(), &positions);
        const SectionMarkBasis basis = section_mark_basis(doc, result, inputs());
        step.change();
        lay_out();
        EXPECT_EQ(section_marks_hold(basis, doc, result, inputs()), step.holds) << step.edit;
        NodePositions now;
        // Built without the memo, so the answer of the basis is measured against places that do
        // not rest on the same records.
        build_section_marks(doc, result, {&hints, nullptr, 18}, &now);
        if (step.holds) {
            EXPECT_EQ(now, positions) << step.edit;
        }
    }
}

TEST(GlyphRuns, EndAtALineEndAndAtAGlyphThatFailsTheTest)
{
    LayoutResult layout;
    // Five glyphs make three runs: the two at 0 and 10 join and end at 10 + 10 = 20, the dash
    // fails the test and parts them from the one at 30, and the last stands on another line.
    for (auto [code_point, x, y] :
         {std::tuple{U'a', 0., 20.}, {U'a', 10, 20}, {U'-', 20, 20}, {U'a', 30, 20}, {U'a', 0, 40}})
        layout.glyphs.push_back(
            {.code_point = code_point, .x = static_cast<float>(x), .y = y, .advance = 10});
    // The first number is the reach above the baseline: the last run, at y 40, has its top at 40 -
    // 12 = 28.
    const GlyphExtent extents[] = {{12, 4}};

    const auto runs = glyph_runs(layout, {}, extents,
                                 [](const PositionedGlyph& glyph) { return glyph.code_point == U'a'; });
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].right, 20);
    EXPECT_EQ(runs[1].left, 30);
    EXPECT_EQ(runs[2].top, 28);
}

}  // namespace
}  // namespace quorvel

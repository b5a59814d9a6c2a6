/*
 * Checks the tallies that keep sums for the subtrees of a document by setting them against sums
 * made from scratch. The tests share one pattern: count once so that the tally holds sums, change
 * the document, count again, and compare. The root's sum is checked against a fresh one, and in
 * many tests the sum of every node in the tree as well; those checks by node come after a count,
 * which brings the tally up to date with the document. The changes are either fixed lists of named
 * edits, which build on each other, or steps drawn from a seed, so that a failure can be repeated
 * from its message.
 */
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/text_tally.h"
#include "document/subtree_copy.h"
#include "document/tree_walk.h"
#include "foundation/threads.h"
#include "layout/page_chrome.h"
#include "layout/section_marks.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

// Takes the first match in the order of the walk, so a later node of the same kind is not seen;
// kNoNode means that the tree holds none.
NodeId first_of(const Document& doc, NodeKind kind)
{
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (node.kind == kind)
            return node.id;
    return kNoNode;
}

// One tally serves the whole test, so each count after the first starts from sums kept for an
// earlier state. A new tally for each check would only test first counts.
TEST(TextTally, FollowsEditsMovesUndoAndOtherDocuments)
{
    Document doc = parse_markup("# One\n\nfirst words here\n\n## Two\n\n- an item\n- another item\n\nlast\n");
    TextTally tally;
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    // A full copy with the same node ids. Assigning it back later is how these tests undo.
    const Document before = doc;

    doc.append_text(first_of(doc, NodeKind::Paragraph), " and more");
    EXPECT_EQ(tally.count(doc), document_stats(doc));

    const NodeId list = first_of(doc, NodeKind::List);
    // Kept to prove that the list really moves: had it hung from the root already, adding it there
    // again would test no change of parent.
    const NodeId owner = doc.get(list).parent;
    doc.detach(list);
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    // Changed while out of the tree, then put back elsewhere.
    doc.append_text(doc.get(list).children.back(), " changed");
    // The sum kept for the list dates from before it was detached. Linking it again must bring in
    // the text written meanwhile, not that old sum.
    doc.add_child(doc.root, list);
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    EXPECT_NE(doc.get(list).parent, owner);

    // The ids are the same as a moment ago but their contents are older, so sums kept by id alone
    // would now be wrong.
    doc = before;
    EXPECT_EQ(tally.count(doc), document_stats(doc));

    // A part that is out of the tree at the first count is counted once it is linked again.
    Document apart = before;
    // The id taken from the other document is good here too, because a copy keeps its ids.
    apart.detach(list);
    TextTally first;
    EXPECT_EQ(first.count(apart), document_stats(apart));
    apart.add_child(apart.root, list);
    EXPECT_EQ(first.count(apart), document_stats(apart));

    // The tally has to drop what it knew of the document that stood in the same variable, down to
    // one made from empty text.
    for (const char* other : {"", "# Only a heading\n", "one two three\n"}) {
        doc = parse_markup(other);
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << other;
    }
}

/// What the tally gives for every node in the tree, against its subtree counted node by node.
void expect_every_subtree_counted(const TextTally& tally, const Document& doc, const std::string& when)
{
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        DocumentStats expected;
        // This walk starts at the node itself, so its own text is part of the sum. A node is added
        // once for itself and once for each of its ancestors, which makes the check slow on deep
        // trees.
        for (const NodeView below : TreeWalk(doc, node.id))
            TextCounting::add(expected, node, node_text_stats(below));
        // A failure here leaves only this helper; the calling test goes on to its next step.
        ASSERT_EQ(tally.of(doc, node.id), expected) << when << ", node " << node.id;
    }
}

/// Cells, which hold no other node, come to hold some and lose them again.
TEST(TextTally, FollowsLeavesThatComeToHoldOthersAndLoseThem)
{
    Document doc = parse_markup("|a|b|\n|-|-|\n|one|two words|\n|three|four|\n\nafter the table\n");
    const NodeId table = first_of(doc, NodeKind::Table);
    std::vector<NodeId> cells;
    for (const NodeView node : TreeWalk(doc, table))
        if (node.kind == NodeKind::Cell)
            cells.push_back(node.id);
    // Three rows of two cells, the header's among them. In the order of the walk cells 2 and 3 are
    // "one" and "two words", and 4 and 5 are "three" and "four"; the edits below pick them by
    // these numbers.
    ASSERT_GE(cells.size(), 6U);
    const Document pasted = parse_markup("- one item\n- two more items\n\n# A heading\n");
    // Both ids are set by one edit and used by later ones, so the edits work only in the order
    // listed.
    NodeId inner = kNoNode;
    NodeId grafted = kNoNode;
    // Three times the constant of the counting rule, so that one edit takes a short cell well past
    // it.
    const std::string long_text(3 * TextCounting::kCharsCountedAgain, 'w');
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a cell given a block", [&] { inner = doc.create(NodeKind::Paragraph, cells[2]); }},
        {"the block written in", [&] { doc.append_text(inner, "inside a cell"); }},
        {"the block taken out", [&] { doc.detach(inner); }},
        {"written while out", [&] { doc.append_text(inner, " and more"); }},
        {"put into another cell", [&] { doc.add_child(cells[5], inner); }},
        {"moved back",
         [&] {
             // Out of one cell and into another between two counts: the tally sees only the
             // result, and both cells have to change their sums.
             doc.detach(inner);
             doc.add_child(cells[2], inner);
         }},
        {"a list and a heading pasted into a cell",
         [&] {
             // Each top block is copied in turn and the id of the last copy stays in grafted. That
             // is the heading, which the next edit moves.
             for (const NodeId top : pasted.get(pasted.root).children)
                 grafted = copy_subtree(pasted, top, doc, cells[3]);
         }},
        {"the heading moved out of the cell and back",
         [&] {
             // Ends where it began, with no count in between. The tally meets a tree of the same
             // shape whose links were changed four times.
             doc.detach(grafted);
             doc.add_child(doc.root, grafted);
             doc.detach(grafted);
             doc.add_child(cells[3], grafted);
         }},
        {"the pasted blocks cut again",
         [&] {
             // The children are asked for again on each pass, since every detach changes the list.
             while (!doc.get(cells[3]).children.empty())
                 doc.detach(doc.get(cells[3]).children.back());
         }},
        {"a cell's text made long", [&] { doc.append_text(cells[4], long_text); }},
        {"the long cell given a block",
         [&] { doc.append_text(doc.create(NodeKind::Paragraph, cells[4]), "x"); }},
        {"a new row of a long cell",
         [&] {
             // Unlike the cells above, which grow long, this one is long when the tally first
             // meets it, and has a short one beside it.
             const NodeId row = doc.create(NodeKind::Row, table);
             doc.append_text(doc.create(NodeKind::Cell, row), long_text);
             doc.append_text(doc.create(NodeKind::Cell, row), "short");
         }},
    };
    // Counted before the first edit, so that every edit meets sums that are already kept.
    TextTally tally;
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    // Holds the state before the edits and then one after each, which gives 13 states for the 12
    // edits.
    std::vector<Document> states = {doc};
    for (const auto& [name, edit] : edits) {
        edit();
        ASSERT_EQ(tally.count(doc), document_stats(doc)) << name;
        expect_every_subtree_counted(tally, doc, name);
        states.push_back(doc);
    }
    // Undone step by step, and redone.
    for (auto state = states.rbegin(); state != states.rend(); ++state) {
        doc = *state;
        // The number is the index of the state: with 13 states the loop begins at 12, which is the
        // present one, and ends at 0, the document as it was parsed.
        ASSERT_EQ(tally.count(doc), document_stats(doc)) << "undone to " << states.rend() - state - 1;
        expect_every_subtree_counted(tally, doc, "undone");
    }
    // Goes from the first state to the last in one assignment, so the effects of all the edits
    // arrive in a single count.
    doc = states.back();
    EXPECT_EQ(tally.count(doc), document_stats(doc)) << "redone";
    expect_every_subtree_counted(tally, doc, "redone");
}

/// A document of many small blocks beside a few large ones, as long tables of small tables are written:
/// more children at the top than a run holds, tables of one to three rows, headings, lists and rules.
Document small_blocks(std::mt19937& random, int blocks)
{
    // Gives 0 up to below - 1, so below must be at least 1.
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    Document doc;
    // The first node made serves as the root: the blocks that follow are hung from doc.root.
    doc.create(NodeKind::Doc);
    for (int block = 0; block < blocks; ++block) {
        switch (pick(5)) {
        case 0: {
            const NodeId table = doc.create(NodeKind::Table, doc.root);
            // One to three rows of one or two cells, so a table has six cells at most and stays
            // small.
            const int rows = 1 + pick(3);
            const int cells = 1 + pick(2);
            for (int row = 0; row < rows; ++row) {
                const NodeId line = doc.create(NodeKind::Row, table);
                for (int cell = 0; cell < cells; ++cell)
                    doc.append_text(doc.create(NodeKind::Cell, line), "cell " + std::to_string(pick(100)));
            }
            break;
        }
        case 1: doc.append_text(doc.create(NodeKind::Heading, doc.root), "Heading words"); break;
        case 2: {
            const NodeId list = doc.create(NodeKind::List, doc.root);
            // Counts down to 0 inclusive: a draw of 2 makes three items and a draw of 0 makes one,
            // so no list is empty.
            for (int item = pick(3); item >= 0; --item)
                doc.append_text(doc.create(NodeKind::Paragraph, doc.create(NodeKind::ListItem, list)),
                                "item");
            break;
        }
        case 3: doc.create(NodeKind::Rule, doc.root); break;
        default: doc.append_text(doc.create(NodeKind::Paragraph, doc.root), "a few words");
        }
    }
    return doc;
}

/// Every node of the tree, the root first.
std::vector<NodeId> tree_nodes(const Document& doc)
{
    std::vector<NodeId> ids;
    for (const NodeView node : TreeWalk(doc, doc.root))
        ids.push_back(node.id);
    return ids;
}

/// The page kinds of every subtree of the tree, summed afresh, by node.
std::unordered_map<NodeId, PageKinds> page_kinds_afresh(const Document& doc)
{
    std::unordered_map<NodeId, PageKinds> sums;
    // A std::function, because the lambda has to call itself by name.
    const std::function<PageKinds(NodeId)> summed = [&](NodeId id) {
        // The node's own part comes first and then its children from left to right, each added
        // with the parent at hand, as the rule's add asks for.
        PageKinds sum = PageKindCounting::own(doc.get(id));
        for (const NodeId child : doc.get(id).children)
            PageKindCounting::add(sum, doc.get(id), summed(child));
        // Stores the sum on the way back up, so one pass from the root fills in every subtree.
        // Parts that are detached get no entry.
        return sums[id] = sum;
    };
    summed(doc.root);
    return sums;
}

/// Numbers drawn from one seed, each below the bound it is asked for.
struct SeededDraws {
    // Open to callers, so that code which takes a bare generator can draw from the same sequence.
    std::mt19937 random;
    // The bound must be at least 1: for 0 the subtraction would wrap round to the largest size.
    // The standard leaves the distribution's method open, so a seed may give other numbers with
    // another standard library.
    std::size_t operator()(std::size_t below)
    {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    }
};

/// Small subtrees that grow past what is summed afresh and shrink back, blocks moved between them, long
/// texts, undo to any earlier state and other documents: every subtree's sum is the one made afresh, for
/// the word counts and the page kinds alike, and a small table keeps no sum of its own.
TEST(TextTally, EverySubtreeSumsAsAfreshThroughRandomEditsOfSmallBlocks)
{
    for (const std::uint32_t seed : {1U, 2U, 3U, 4U}) {
        SeededDraws pick{std::mt19937(seed)};
        // A reference and not a copy; a copy would hand small_blocks the same numbers that pick
        // draws afterwards.
        std::mt19937& random = pick.random;
        Document doc = small_blocks(random, 150);
        TextTally tally;
        PageKindTally kinds;
        ASSERT_EQ(tally.count(doc), document_stats(doc)) << seed;
        // A table of a few rows among many is summed afresh where it is asked for, and keeps nothing.
        for (const NodeId id : tree_nodes(doc)) {
            if (doc.get(id).kind == NodeKind::Table) {
                EXPECT_FALSE(tally.keeps(id)) << seed << ", table " << id;
            }
        }
        std::vector<Document> states = {doc};
        // Parts taken out by "a child taken out", kept so that a later step can put them back.
        std::vector<NodeId> apart;
        for (int step = 0; step < 120; ++step) {
            const std::vector<NodeId> nodes = tree_nodes(doc);
            // Drawn from the whole tree, root and leaves included, so rows and paragraphs also
            // land in places where parsed text would not put them.
            const NodeId node = nodes[pick(nodes.size())];
            std::string what;
            switch (pick(9)) {
            case 0:
                what = "words written";
                doc.append_text(node, " more words");
                break;
            case 1:
                what = "a long text written";
                doc.append_text(node, std::string(3 * TextCounting::kCharsCountedAgain, 'w'));
                break;
            case 2:
                // Rows added one after another take a small table past what is summed afresh.
                what = "rows added";
                // Even the largest table that small_blocks makes, of three rows, has seven after
                // this.
                for (int row = 0; row < 4; ++row) {
                    const NodeId line = doc.create(NodeKind::Row, node);
                    doc.append_text(doc.create(NodeKind::Cell, line), "new");
                    doc.append_text(doc.create(NodeKind::Cell, line), "cells");
                }
                break;
            case 3:
                what = "a child taken out";
                if (node != doc.root && doc.get(node).parent != kNoNode) {
                    doc.detach(node);
                    apart.push_back(node);
                }
                break;
            case 4:
                what = "the last child cut";
                // What is cut here is not remembered in apart, so only an undo brings it back.
                if (!doc.get(node).children.empty())
                    doc.detach(doc.get(node).children.back());
                break;
            case 5:
                what = "a part put back elsewhere";
                if (!apart.empty()) {
                    // The node comes from the walk of the tree and a part without a parent is
                    // outside it, so a part cannot be put into itself.
                    const NodeId part = apart[pick(apart.size())];
                    std::erase(apart, part);
                    // The place is drawn from one more than the number of children, so the end
                    // counts as a place and a node without children gives a bound of 1, not 0.
                    if (doc.get(part).parent == kNoNode)
                        doc.insert_child(node, pick(doc.get(node).children.size() + 1), part);
                }
                break;
            case 6:
                what = "undone";
                doc = states[pick(states.size())];
                // In the state gone back to, these parts may still be linked or may not exist yet.
                apart.clear();
                break;
            case 7:
                what = "another document";
                // Changes the document in about one draw of four. In the others nothing happens,
                // and a count of an unchanged document has to hold as well.
                if (pick(4) == 0) {
                    doc = small_blocks(random, static_cast<int>(20 + pick(200)));
                    states.clear();
                    apart.clear();
                }
                break;
            default:
                what = "a block given a block";
                doc.append_text(doc.create(NodeKind::Paragraph, node), "held");
            }
            // Done after every step, undo included. As "another document" empties the list, this
            // is also what leaves the next undo at least one state to draw.
            states.push_back(doc);
            const std::string when =
                "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", " + what;
            ASSERT_EQ(tally.count(doc), document_stats(doc)) << when;
            expect_every_subtree_counted(tally, doc, when);
            // The expected sums are made by plain recursion and use nothing that the tally keeps.
            const std::unordered_map<NodeId, PageKinds> expected = page_kinds_afresh(doc);
            ASSERT_EQ(kinds.count(doc), expected.at(doc.root)) << when;
            for (const auto& [id, sum] : expected)
                ASSERT_EQ(kinds.of(doc, id), sum) << when << ", node " << id;
        }
    }
}

/// A table of more rows than a run of children holds, as a long table is read.
std::string long_pipe_table(int rows)
{
    // The header comes on top of the rows asked for. The last cell has extra spaces around and
    // between its words, so a count that took each space for the end of a word would be off.
    std::string text = "|n|word|note|\n|-|-|-|\n";
    for (int row = 0; row < rows; ++row)
        text += "|" + std::to_string(row) + "|cell text|  two  words |\n";
    return text;
}

// Every document gets a new tally, so this is about the first count over many forms of markup,
// among them an empty cell, code, scripts of both directions, a combining accent and a footnote.
TEST(TextTally, FirstCountOfEveryKindOfDocument)
{
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"a table", "|a|b|\n|-|-|\n|one two|three|\n||four five six|\n"},
        {"a long table", long_pipe_table(700)},
        {"nested lists", "- one\n  - two words\n    - three\n- [ ] a task\n1. first\n2. second\n"},
        {"code", "text\n\n```cpp\nint main() {\n\treturn 0;\n}\n```\n\n    indented code\n"},
        {"mixed scripts", "# Überschrift\n\n日本語のテキスト と English\n\n"
                          "مرحبا بالعالم\n\ne\u0301 🙂 ok\n"},
        {"inline runs",
         "some **bold**words and *em* `code`x [a link](#here) end\n\n> a quote\n> of two lines\n"},
        {"stretches and blocks",
         ":::stretchtext\nthe summary\n\nthe full text\n:::\n\n:::note\ninside a note\n:::\n\nfoot[^1]\n\n"
         "[^1]: the footnote\n"},
    };
    for (const auto& [name, text] : documents) {
        Document doc = parse_markup(text);
        TextTally tally;
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name;
        // What the first count leaves behind serves the recount after an edit deep in the document.
        NodeId last = kNoNode;
        // Ends with the last node in the walk that holds text, which lies inside whatever blocks
        // the document closes with.
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (!node.spans.empty())
                last = node.id;
        ASSERT_NE(last, kNoNode) << name;
        doc.append_text(last, " more words");
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name << ", after an edit";
    }
}

/// A tally's first count of `doc`, made on a thread that the program is ending, as a long document's first
/// counts are made apart when a request to end comes; and what that count gave.
template <typename Tally>
std::pair<Tally, typename Tally::Sum> counted_while_ending(const Document& doc)
{
    // The thread writes into this by reference, so it is fit to return only because
    // end_started_threads is relied on to wait for the thread.
    std::pair<Tally, typename Tally::Sum> counted;
    const bool started = start_thread([&] {
        // Holds the count back until the request to end stands. Without this a quick count could
        // finish first, and there would be nothing to give up.
        while (!threads_asked_to_end())
            std::this_thread::yield();
        counted.second = counted.first.count(doc);
    });
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(started);
    end_started_threads();
    return counted;
}

/// A first count that the end of the program comes upon gives up, however the document is made, and leaves
/// a tally that counts the whole again as one that counted nothing does.
template <typename Tally>
void expect_first_count_gives_up_while_ending(const Document& doc, const std::string& name)
{
    // Giving up must show in both: the tally says that it has not counted, and the sum is an empty
    // one, not a part of the whole.
    auto [tally, sum] = counted_while_ending<Tally>(doc);
    EXPECT_FALSE(tally.counted()) << name;
    EXPECT_EQ(sum, typename Tally::Sum{}) << name;
    Tally fresh;
    // Made on the test's own thread, where the count runs to its end. A leftover of the abandoned
    // count would show as a difference from the fresh tally.
    EXPECT_EQ(tally.count(doc), fresh.count(doc)) << name;
    EXPECT_TRUE(tally.counted()) << name;
}

// Three shapes of large document, since a count may take its way through each differently: one
// table of 20,000 rows, 60,000 headings and paragraphs, and 3,000 list items nested three deep.
TEST(TextTally, FirstCountsOfEveryTallyGiveUpWhenTheProgramEndsAndCountWholeAfter)
{
    std::string paragraphs;
    for (int paragraph = 0; paragraph < 30'000; ++paragraph)
        paragraphs +=
            "# Part " + std::to_string(paragraph) + "\n\nParagraph " + std::to_string(paragraph) + ".\n\n";
    std::string nested;
    for (int item = 0; item < 3'000; ++item)
        nested += "- an item\n  - two words\n    > a quote\n";
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"a long table", long_pipe_table(20'000)},
        {"short paragraphs and headings", paragraphs},
        {"nested lists and quotes", nested},
    };
    for (const auto& [name, text] : documents) {
        const Document doc = parse_markup(text);
        expect_first_count_gives_up_while_ending<TextTally>(doc, std::string(name) + ", text");
        expect_first_count_gives_up_while_ending<PageKindTally>(doc, std::string(name) + ", kinds");
        expect_first_count_gives_up_while_ending<SubtreeTally<OutlineCounting>>(doc, std::string(name) +
                                                                                         ", outline");
        // The helper compares only the sum of the root. This repeats the abandoned count and then
        // checks the sum of each node, where a wrong part could otherwise hide.
        auto [tally, sum] = counted_while_ending<TextTally>(doc);
        tally.count(doc);
        expect_every_subtree_counted(tally, doc, name);
    }
}

/// Far more blocks than a run of children holds, with a list as long among them.
Document wide_document()
{
    Document doc;
    doc.create(NodeKind::Doc);
    // Every hundredth block is a heading, 15 in all. The list made after them is child 1500 of the
    // root, the last one.
    for (int block = 0; block < 1500; ++block) {
        const bool heading = block % 100 == 0;
        doc.append_text(doc.create(heading ? NodeKind::Heading : NodeKind::Paragraph, doc.root),
                        heading ? "Heading" : "some words in a block");
    }
    const NodeId list = doc.create(NodeKind::List, doc.root);
    for (int item = 0; item < 600; ++item)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.create(NodeKind::ListItem, list)), "an item");
    return doc;
}

TEST(TextTally, FollowsEditsAmongVeryManyChildren)
{
    Document doc = wide_document();
    // Kept by id, because its index shifts as blocks are added and taken out before it.
    const NodeId list = doc.get(doc.root).children.back();
    // Looks the child up when the edit runs, so an index means the place after all earlier edits,
    // not the one in the document as it was made.
    const auto child = [&](NodeId parent, std::size_t index) { return doc.get(parent).children[index]; };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"words in one block", [&] { doc.append_text(child(doc.root, 700), " more words"); }},
        {"in blocks of two runs",
         [&] {
             // Two blocks far apart are changed before one count, so a tally that followed only
             // the latest change would miss the first.
             doc.append_text(child(doc.root, 3), " and");
             doc.append_text(child(doc.root, 1200), " so on");
         }},
        {"in an item deep in the list", [&] { doc.append_text(child(child(list, 450), 0), " changed"); }},
        {"a block added", [&] { doc.insert_child(doc.root, 10, doc.create(NodeKind::Heading)); }},
        {"then written in, after its run shifted", [&] { doc.append_text(child(doc.root, 10), "new"); }},
        {"far from it, among children no longer in the order made",
         [&] { doc.append_text(child(doc.root, 1400), " far"); }},
        {"the last in a run", [&] { doc.append_text(child(doc.root, 255), " end"); }},
        {"a block taken out", [&] { doc.detach(child(doc.root, 500)); }},
        {"then the block after it", [&] { doc.append_text(child(doc.root, 500), " after"); }},
        {"a block among them given a block of its own",
         [&] { doc.append_text(doc.create(NodeKind::Paragraph, child(doc.root, 600)), "held words"); }},
        {"a block moved out and back",
         [&] {
             // The id is taken before the detach, since index 601 then belongs to the next block.
             // Inserting at 601 puts the block back exactly where it was.
             const NodeId block = child(doc.root, 601);
             doc.detach(block);
             doc.append_text(block, " while out");
             doc.insert_child(doc.root, 601, block);
         }},
        {"a block among them made long",
         [&] {
             doc.append_text(child(doc.root, 602), std::string(4 * TextCounting::kCharsCountedAgain, 'w'));
         }},
        {"then short again",
         [&] {
             // No block was added or taken out since the step before, so this is the block just
             // made long.
             const NodeId block = child(doc.root, 602);
             // The old text is cleared through edit and short text written in its place, which
             // takes the block back under the limit it had crossed.
             doc.edit(block).spans.clear();
             doc.append_text(block, "short");
         }},
        {"an item moved to the top",
         [&] {
             const NodeId item = child(list, 5);
             doc.detach(item);
             doc.add_child(doc.root, item);
         }},
    };
    TextTally tally;
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    // Copied after the first count, so assigning it back undoes every edit of the list at once.
    const Document before = doc;
    for (const auto& [name, edit] : edits) {
        edit();
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name;
        expect_every_subtree_counted(tally, doc, name);
    }
    doc = before;
    EXPECT_EQ(tally.count(doc), document_stats(doc)) << "undone";
    // After the undo the tally must go on from the state restored, not from the sums of the edits
    // undone.
    doc.append_text(child(doc.root, 900), " once more");
    EXPECT_EQ(tally.count(doc), document_stats(doc)) << "edited after undo";
}

/// Sums a subtree in the order of its nodes, so that a child summed in the wrong place, or left out, or
/// counted twice, changes the sum; and counts the nodes that it was asked to count by themselves.
struct OrderCounting {
    struct Sum {
        std::uint64_t hash = 0;
        // kBase to the power of the number of nodes summed: how far a sum standing before this one
        // has to be shifted.
        std::uint64_t power = 1;
        std::uint64_t nodes = 0;
        bool operator==(const Sum&) const = default;
    };
    static constexpr std::uint64_t kBase = 1'000'003;
    // Not static, unlike the add below, because it counts its calls in the rule object that the
    // tally holds.
    Sum own(const NodeView& node)
    {
        ++reads;
        // Takes in the id, the number of spans and the kind, but not the words. This rule is there
        // to check order and completeness; the text is left to the other tallies.
        return {node.id * 131 + node.spans.size() * 7 + static_cast<std::uint64_t>(node.kind), kBase, 1};
    }
    static void add(Sum& sum, const NodeView&, const Sum& child)
    {
        // Shifts what is summed so far past the child and adds the child. A node a with children b
        // and c gives (a * B + b) * B + c, with B for kBase, so swapping b and c changes the hash.
        // Unsigned overflow just wraps round, the same way in both sums compared.
        sum.hash = sum.hash * child.power + child.hash;
        sum.power *= child.power;
        sum.nodes += child.nodes;
    }
    std::size_t reads = 0;
};

OrderCounting::Sum order_sum(const Document& doc, NodeId id)
{
    // A rule of its own for each call, so these reads do not show up in the number that the test
    // limits.
    OrderCounting rule;
    OrderCounting::Sum sum = rule.own(doc.get(id));
    for (const NodeId child : doc.get(id).children)
        OrderCounting::add(sum, doc.get(id), order_sum(doc, child));
    return sum;
}

/// Top-level blocks and a list, each of many children, whose items are made, joined, moved, indented and
/// undone at random places, as Enter and Backspace do: every tally agrees with a fresh count, and a change
/// among the children reads a few runs of them, not all.
TEST(TextTally, ManyChildrenAddedTakenOutAndMovedKeepTheirRunsAndCountAsAfresh)
{
    for (const std::uint32_t seed : {1U, 2U, 3U, 4U}) {
        SeededDraws pick{std::mt19937(seed)};
        Document doc;
        doc.create(NodeKind::Doc);
        for (int block = 0; block < 2000; ++block)
            doc.append_text(doc.create(block % 150 == 0 ? NodeKind::Heading : NodeKind::Paragraph, doc.root),
                            "words of a block");
        const NodeId list = doc.create(NodeKind::List, doc.root);
        for (int item = 0; item < 3000; ++item)
            doc.append_text(doc.create(NodeKind::Paragraph, doc.create(NodeKind::ListItem, list)), "an item");
        // Four tallies follow the same document with different rules; a fault in how children are
        // grouped would show in each, but most sharply in the one that depends on order.
        TextTally text;
        PageKindTally kinds;
        SubtreeTally<OutlineCounting> outline;
        SubtreeTally<OrderCounting> order;
        ASSERT_EQ(order.count(doc), order_sum(doc, doc.root));
        text.count(doc);
        kinds.count(doc);
        outline.count(doc);
        std::vector<Document> states = {doc};
        // Asks for the children at each call, because the steps change them. The steps that
        // shorten a parent leave it at least 70 children, so the bound drawn from is not 0.
        const auto item_of = [&] {
            const NodeIdsView items = doc.get(list).children;
            return items[pick(items.size())];
        };
        for (int step = 0; step < 120; ++step) {
            const bool in_list = pick(3) != 0;
            const NodeId parent = in_list ? list : doc.root;
            const std::size_t children = doc.get(parent).children.size();
            const std::size_t place = pick(children);
            std::string what;
            bool few_reads = true;
            switch (pick(8)) {
            case 0:
            case 1: {
                what = "a child made, as Enter makes one";
                // Made without a parent, filled and only then linked, so the tally first meets it
                // complete.
                const NodeId made = doc.create(in_list ? NodeKind::ListItem : NodeKind::Paragraph);
                doc.append_text(in_list ? doc.create(NodeKind::Paragraph, made) : made, "made");
                doc.insert_child(parent, place, made);
                // Also writes in the child before the new one, or after it when the new one is
                // first: made at place 5 it changes child 4, made at place 0 it changes child 1.
                doc.append_text(doc.get(parent).children[place == 0 ? 1 : place - 1], " split");
                break;
            }
            case 2:
                what = "a child joined to the one before, as Backspace joins them";
                if (children > 70) {
                    // Place 0 is raised to 1, since the first child has none before it to join:
                    // child 1 is taken out and child 0 gets the text.
                    const NodeId gone = doc.get(parent).children[std::max<std::size_t>(place, 1)];
                    doc.detach(gone);
                    doc.append_text(doc.get(parent).children[std::max<std::size_t>(place, 1) - 1], " joined");
                }
                break;
            case 3: {
                what = "a child moved a few places";
                const NodeId moved = doc.get(parent).children[place];
                doc.detach(moved);
                // With the child out, children - 1 is the end and the last place allowed. Of 100
                // children, one from place 95 with draws of 30 and 10 goes to min(125, 99) - 10,
                // which is 89. What is subtracted is at most place, so the result does not fall
                // below 0.
                doc.insert_child(parent, std::min(place + pick(40), children - 1) - std::min(place, pick(20)),
                                 moved);
                break;
            }
            case 4: {
                what = "an item moved to the top level, and a block into the list";
                const std::size_t from = pick(doc.get(list).children.size());
                const NodeId item = doc.get(list).children[from];
                doc.detach(item);
                const std::size_t to = pick(100);
                const NodeId block = doc.get(doc.root).children[to];
                doc.detach(block);
                // The item lands up to nine places after where the block stood, and the block
                // takes the item's old index. Each parent loses one child and gets one, so both
                // keep their length.
                doc.insert_child(doc.root, to + pick(10), item);
                doc.insert_child(list, from, block);
                break;
            }
            case 5: {
                what = "a stretch of children taken out";
                // From 1 to 60 children, but not past the end: from place 90 of 100 at most ten
                // are taken.
                const std::size_t many = std::min<std::size_t>(1 + pick(60), children - place);
                // Skipped if it would leave 70 children or fewer. The loop takes out the same
                // place each time, since the next child moves up into it.
                if (children - many > 70)
                    for (std::size_t gone = 0; gone < many; ++gone)
                        doc.detach(doc.get(parent).children[place]);
                break;
            }
            case 6:
                what = "words written in an item";
                doc.append_text(doc.get(item_of()).children.front(), " more words");
                break;
            default:
                what = "undone";
                doc = states[pick(states.size())];
                // An undo can change the document anywhere, so the limit on reads does not hold
                // for it.
                few_reads = false;
            }
            states.push_back(doc);
            const std::string when =
                "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", " + what;
            // The counter runs on from the first count, so only the difference tells what this
            // step cost.
            const std::size_t reads_before = order.rule().reads;
            ASSERT_EQ(order.count(doc), order_sum(doc, doc.root)) << when;
            // The runs that hold the change and those next to it are read, a few hundred nodes at most.
            if (few_reads) {
                // The document starts with 8,002 nodes: the root, 2,000 blocks, the list, and
                // 3,000 items with a paragraph each. Counting it whole again would go far over
                // this limit.
                EXPECT_LT(order.rule().reads - reads_before, 1000U) << when;
            }
            ASSERT_EQ(text.count(doc), document_stats(doc)) << when;
            expect_every_subtree_counted(text, doc, when);
            // The outline has no separate sum to compare with, so a tally made on the spot, which
            // can only count from nothing, stands in for one.
            ASSERT_EQ(outline.count(doc), SubtreeTally<OutlineCounting>().count(doc)) << when;
            const std::unordered_map<NodeId, PageKinds> expected = page_kinds_afresh(doc);
            ASSERT_EQ(kinds.count(doc), expected.at(doc.root)) << when;
        }
    }
}

}  // namespace
}  // namespace quorvel::app

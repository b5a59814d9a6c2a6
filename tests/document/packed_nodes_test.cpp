#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

/// A page of the small blocks that a long document holds many of: tables of one and of four cells, headings
/// in their sections, rules, pictures with their attributes, folded stretches, numbered list items and
/// blocks of the kinds in turn. Made `as_a_reader` does, it is packed as it goes, after each block, and
/// whole at the end.
Document small_blocks(int copies, bool as_a_reader = false)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    for (int copy = 0; copy < copies; ++copy) {
        const std::string number = std::to_string(copy);
        const NodeId table = doc.create(NodeKind::Table, root);
        for (int row = 0; row < 1 + copy % 2; ++row) {
            const NodeId cells = doc.create(NodeKind::Row, table);
            doc.edit(cells).level = row == 0 ? kHeadRow : 0;
            for (int cell = 0; cell < 1 + copy % 2; ++cell)
                doc.append_text(doc.create(NodeKind::Cell, cells), "c" + number);
        }
        const NodeId section = doc.create(NodeKind::Section, root);
        doc.edit(section).level = 1 + copy % 6;
        doc.append_text(doc.create(NodeKind::Heading, section), "Heading " + number);
        doc.create(NodeKind::Rule, root);
        const NodeId picture = doc.create(NodeKind::Image, root);
        doc.edit(picture).set_src("picture" + number + ".png");
        doc.edit(picture).set_alt("p");
        const NodeId stretch = doc.create(NodeKind::Stretch, root);
        doc.edit(stretch).expanded = copy % 3 != 0;
        doc.append_text(doc.create(NodeKind::Paragraph, stretch), "folded " + number);
        const NodeId item = doc.create(NodeKind::ListItem, root);
        doc.edit(item).level = copy * 7;
        // A formula alone in its block, set in display style and not, whose runs tell what they hold in a
        // byte of the run, and now and then beside a word.
        const NodeId formula = doc.create(NodeKind::Paragraph, root);
        doc.edit(formula).spans.push_back(
            InlineSpan{.kind = InlineKind::Math, .display = copy % 2 == 0, .text = "x_" + number});
        if (copy % 3 == 0)
            doc.edit(formula).spans.push_back(InlineSpan{.text = " and"});
        // The kinds in turn, folded and not, which a packed piece keeps in one byte.
        const NodeId any = doc.create(static_cast<NodeKind>(copy % kNodeKindCount), root);
        doc.edit(any).expanded = copy % 2 != 0;
        if (as_a_reader)
            doc.pack_recent();
    }
    if (as_a_reader)
        doc.pack();
    return doc;
}

::testing::AssertionResult same_nodes(const Document& packed, const Document& plain)
{
    if (packed.nodes.size() != plain.nodes.size() || packed.root != plain.root)
        return ::testing::AssertionFailure()
               << packed.nodes.size() << " nodes against " << plain.nodes.size();
    for (NodeId id = 1; id <= plain.nodes.size(); ++id) {
        const NodeView mine = packed.get(id);
        const NodeView theirs = plain.get(id);
        if (packed.has(id) != plain.has(id) || !(mine == theirs) || !(Node(mine) == Node(theirs)) ||
            mine.label() != theirs.label() || mine.src() != theirs.src() ||
            packed.nodes.kind(id - 1) != theirs.kind)
            return ::testing::AssertionFailure()
                   << "node " << id << ": kind " << static_cast<int>(mine.kind) << " against "
                   << static_cast<int>(theirs.kind) << ", level " << mine.level << " against " << theirs.level
                   << ", " << mine.children.size() << " children against " << theirs.children.size() << ", "
                   << mine.spans.size() << " runs against " << theirs.spans.size();
    }
    return ::testing::AssertionSuccess();
}

/// Whether every node that `later.nodes.differences` passes over, as a reader catching up would, reads as it
/// did in `earlier`: equal stamps must mean equal contents, whichever form each piece is in.
::testing::AssertionResult unchanged_where_said(const Document& earlier, const Document& later)
{
    std::vector<bool> changed(later.nodes.size(), false);
    later.nodes.differences(earlier.nodes, [&](std::size_t index) {
        if (index < changed.size())
            changed[index] = true;
        return true;
    });
    for (std::size_t index = 0; index < std::min(earlier.nodes.size(), later.nodes.size()); ++index) {
        const NodeView before = earlier.nodes[index];
        const NodeView now = later.nodes[index];
        if (!changed[index] && (!(before == now) || before.label() != now.label()))
            return ::testing::AssertionFailure() << "node " << index + 1 << " changed unseen";
    }
    return ::testing::AssertionSuccess();
}

/// Whether the node with the most runs, as packing notes it, is the one a walk of every node finds first.
::testing::AssertionResult most_runs_found(const Document& doc)
{
    for (const std::size_t fewest : {1u, 2u, 3u}) {
        std::optional<std::size_t> walked;
        for (std::size_t index = 0; index < doc.nodes.size(); ++index)
            if (const std::size_t runs = doc.nodes[index].spans.size();
                runs >= fewest && (!walked || runs > doc.nodes[*walked].spans.size()))
                walked = index;
        if (doc.nodes.most_runs(fewest) != walked)
            return ::testing::AssertionFailure()
                   << "at least " << fewest << " runs: node " << doc.nodes.most_runs(fewest).value_or(0) + 1
                   << " against " << walked.value_or(0) + 1;
    }
    return ::testing::AssertionSuccess();
}

/// Whether the kinds the packed table says it holds are those a walk of every node finds, for each kind.
::testing::AssertionResult kinds_found(const Document& doc)
{
    for (int number = 0; number < kNodeKindCount; ++number) {
        const auto kind = static_cast<NodeKind>(number);
        bool walked = false;
        for (std::size_t index = 0; index < doc.nodes.size(); ++index)
            walked = walked || doc.nodes[index].kind == kind;
        if (doc.nodes.holds_kind(kind) != walked)
            return ::testing::AssertionFailure()
                   << "kind " << number << ": " << !walked << " against " << walked;
    }
    return ::testing::AssertionSuccess();
}

/// Two documents built alike, one packed and one never, and the states kept of both, as the undo history
/// keeps them.
struct Pair {
    Document packed;
    Document plain;
};

/// Does one step chosen by `random` to both documents alike, but for packing, which only the packed one does.
std::string step(std::mt19937& random, Pair& now, std::vector<Pair>& kept)
{
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto node = [&] { return static_cast<NodeId>(1 + pick(now.plain.nodes.size())); };
    const auto both = [&](auto change) {
        change(now.packed);
        change(now.plain);
    };
    switch (pick(14)) {
    case 0: {
        const NodeId parent = node();
        both([&](Document& doc) { doc.append_text(doc.create(NodeKind::Cell, parent), "new"); });
        return "a cell made";
    }
    case 1: {
        const NodeId id = node();
        const std::string text(pick(24), 'x');
        both([&](Document& doc) { doc.append_text(id, text); });
        return "a run added";
    }
    case 2: {
        const NodeId id = node();
        // One level does not fit the packed form, and keeps its piece whole.
        const int level = std::vector{0, 1, 6, -3, 40'000, 1'000'000}[pick(6)];
        both([&](Document& doc) { doc.edit(id).level = level; });
        return "a level set";
    }
    case 3: {
        const NodeId id = node();
        both([&](Document& doc) { doc.edit(id).expanded = !doc.get(id).expanded; });
        return "a fold turned";
    }
    case 4: {
        const NodeId id = node();
        const std::string label = "label" + std::to_string(pick(3));
        both([&](Document& doc) {
            doc.edit(id).set_label(label);
            doc.edit(id).set_colspan(2);
        });
        return "attributes set";
    }
    case 5: {
        const NodeId id = node();
        if (id == now.plain.root)
            return "nothing";
        both([&](Document& doc) {
            doc.detach(id);
            doc.add_child(doc.root, id);
        });
        return "a node moved to the end";
    }
    case 6: {
        const NodeId id = node();
        both([&](Document& doc) { doc.detach(id); });
        return "a node taken out";
    }
    case 7: {
        const NodeId id = node();
        if (id == now.plain.root)
            return "nothing";
        both([&](Document& doc) { doc.edit(id) = Node{}; });
        return "a node emptied";
    }
    case 8: {
        const NodeId id = node();
        both([&](Document& doc) {
            doc.edit(id).spans.clear();
            doc.edit(id).children.clear();
        });
        return "a node's lists cleared";
    }
    case 9: {
        // Its stamp then lies far from those of the nodes beside it, further than a packed piece holds.
        const NodeId id = node();
        const NodeId other = node();
        both([&](Document& doc) {
            for (int write = 0; write < 40'000; ++write)
                doc.edit(other);
            doc.edit(id).expanded = true;
        });
        return "a node written long after its neighbours";
    }
    case 12: {
        // As a reader reads rows at the end, packing between them: each new piece is made in the room of the
        // one packed before it, whose nodes were folded, set at levels and given lists.
        const NodeId parent = node();
        const std::size_t rows = 1 + pick(12);
        for (std::size_t row = 0; row < rows; ++row) {
            both([&](Document& doc) {
                const NodeId made = doc.create(NodeKind::Row, parent);
                doc.append_text(doc.create(NodeKind::Cell, made), "read");
                doc.create(NodeKind::Cell, made);
            });
            now.packed.pack_recent();
        }
        return "rows read";
    }
    case 10:
        // As many as a reader of the walk can follow.
        if (kept.size() == 8)
            kept.erase(kept.begin());
        kept.push_back(now);
        return "a state kept";
    case 11:
        if (kept.empty())
            return "nothing";
        now = kept[pick(kept.size())];
        return "a state taken back";
    default: {
        // Packing changes no node, and so no stamp: a reader that caught up before has nothing to do after.
        // Nor does the write that opens a packed piece again change the stamps of the nodes beside it.
        // (A copy kept here would keep every piece whole.)
        const auto stamps = [&] {
            std::vector<Stamp> all;
            for (std::size_t index = 0; index < now.packed.nodes.size(); ++index)
                all.push_back(now.packed.nodes.stamp(index));
            return all;
        };
        const std::vector<Stamp> before = stamps();
        now.packed.pack();
        const std::vector<Stamp> packed = stamps();
        const NodeId written = node();
        both([&](Document& doc) { doc.edit(written); });
        const std::vector<Stamp> opened = stamps();
        for (std::size_t index = 0; index < before.size(); ++index) {
            EXPECT_EQ(packed[index], before[index]) << "node " << index + 1 << " packed";
            if (index + 1 != written) {
                EXPECT_EQ(opened[index], before[index]) << "node " << index + 1 << " beside one written";
            }
        }
        return "packed, and a node written";
    }
    }
}

TEST(PackedNodes, ReadAsWholeNodesDoAcrossEditsCopiesAndStatesTakenBack)
{
    for (const unsigned seed : {1u, 7u, 31u, 2027u}) {
        std::mt19937 random(seed);
        Pair now{small_blocks(40, true), small_blocks(40)};
        // Packed, the pieces hold well under what whole nodes take, with the lists of these small kinds.
        ASSERT_LT(now.packed.nodes.piece_bytes() * 3, now.plain.nodes.piece_bytes() * 2) << seed;
        ASSERT_TRUE(same_nodes(now.packed, now.plain)) << seed;
        std::vector<Pair> kept;
        for (int count = 0; count < 300; ++count) {
            const std::string done = step(random, now, kept);
            ASSERT_TRUE(same_nodes(now.packed, now.plain))
                << "seed " << seed << ", step " << count << ": " << done;
            ASSERT_TRUE(most_runs_found(now.packed)) << "seed " << seed << ", step " << count << ": " << done;
            ASSERT_TRUE(kinds_found(now.packed)) << "seed " << seed << ", step " << count << ": " << done;
            // A write to the state now reaches none kept; one that did would stay.
            if (count % 10 != 0)
                continue;
            for (const Pair& state : kept) {
                ASSERT_TRUE(same_nodes(state.packed, state.plain)) << "seed " << seed << ", step " << count;
                ASSERT_TRUE(most_runs_found(state.packed)) << "seed " << seed << ", step " << count;
                ASSERT_TRUE(unchanged_where_said(state.packed, now.packed))
                    << "seed " << seed << ", step " << count;
            }
        }
    }
}

TEST(PackedNodes, AKindHeldByOneNodeIsFoundWhereverItLiesAndInEitherForm)
{
    std::mt19937 random(88);
    for (const std::size_t count : {1u, 15u, 16u, 17u, 200u, 5000u}) {
        std::vector<std::size_t> places = {0, count - 1, count / 2};
        places.push_back(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
        for (const std::size_t place : places)
            for (const bool packed : {false, true}) {
                Document doc;
                const NodeId root = doc.create(NodeKind::Doc);
                for (std::size_t index = 1; index < count; ++index) {
                    doc.create(index == place ? NodeKind::Page : NodeKind::Paragraph, root);
                    if (packed)
                        doc.pack_recent();
                }
                if (place == 0)
                    doc.edit(root).kind = NodeKind::Page;
                if (packed)
                    doc.pack();
                EXPECT_TRUE(doc.nodes.holds_kind(NodeKind::Page)) << count << " nodes, at " << place;
                EXPECT_FALSE(doc.nodes.holds_kind(NodeKind::Rule)) << count << " nodes, at " << place;
            }
    }
}

TEST(PackedNodes, APieceSharedWithACopyIsLeftWholeAndBothReadAlike)
{
    Document doc = small_blocks(20);
    const Document copy = doc;
    const std::size_t whole = doc.nodes.piece_bytes();
    doc.pack();
    EXPECT_EQ(doc.nodes.piece_bytes(), whole);
    EXPECT_EQ(doc.nodes.piece_place(0), copy.nodes.piece_place(0));
    EXPECT_TRUE(same_nodes(doc, copy));
}

TEST(PackedNodes, AReaderPacksNoPieceOfTheBlocksItStillAddsTo)
{
    // Sections of many blocks, one of them a list of many items, made as a reader makes them: the pieces of
    // the nodes still added to are neither packed nor opened again at each block, so they stay where they
    // lie; once the reader is done they are packed with the rest, and read as whole nodes do.
    const auto made = [](bool as_a_reader, int& moves) {
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        for (int part = 0; part < 3; ++part) {
            const NodeId section = doc.create(NodeKind::Section, root);
            const NodeId holder = part == 1 ? doc.create(NodeKind::List, section) : section;
            const auto places = [&] {
                return std::vector{doc.nodes.piece_place(root - 1), doc.nodes.piece_place(section - 1),
                                   doc.nodes.piece_place(holder - 1)};
            };
            std::vector<const void*> seen = places();
            for (int block = 0; block < 300; ++block) {
                const NodeId parent = part == 1 ? doc.create(NodeKind::ListItem, holder) : holder;
                doc.append_text(doc.create(NodeKind::Paragraph, parent), "block " + std::to_string(block));
                if (as_a_reader)
                    doc.pack_recent();
                if (std::vector<const void*> now = places(); now != seen) {
                    ++moves;
                    seen = std::move(now);
                }
            }
        }
        if (as_a_reader)
            doc.pack();
        return doc;
    };
    int moves = 0;
    const Document packed = made(true, moves);
    EXPECT_EQ(moves, 0);
    const Document plain = made(false, moves);
    EXPECT_TRUE(same_nodes(packed, plain));
    EXPECT_TRUE(most_runs_found(packed));
}

TEST(PackedNodes, ListsOfEveryFormMoveIntoThePackedPieceAndOutAgainWhole)
{
    // A run's text held in place, on the heap and in pieces; runs held in place, in a chunk and in a spine of
    // chunks; children held in the word, in room of their own and in room shared with a copy; attributes.
    // Each list moves into the packed piece and out again when it is written, and the copy that shares
    // room with one still reads it after the packed document is gone.
    const auto made = [](Document& doc) {
        const NodeId root = doc.create(NodeKind::Doc);
        doc.append_text(doc.create(NodeKind::Paragraph, root), "short");
        doc.append_text(doc.create(NodeKind::Paragraph, root), std::string(40, 'h'));
        doc.append_text(doc.create(NodeKind::Paragraph, root), std::string(70'000, 'p'));
        for (const int runs : {3, 600, 1'500}) {
            const NodeId paragraph = doc.create(NodeKind::Paragraph, root);
            for (int run = 0; run < runs; ++run)
                doc.edit(paragraph).spans.push_back(
                    InlineSpan{.marks = static_cast<Marks>(run % 2), .text = "r" + std::to_string(run)});
        }
        for (const int cells : {1, 2, 10}) {
            const NodeId row = doc.create(NodeKind::Row, root);
            for (int cell = 0; cell < cells; ++cell)
                doc.append_text(doc.create(NodeKind::Cell, row), "c");
        }
        // Levels of every sign, which a piece holds beside its lists only where one of them is not 0: pieces
        // whose levels all lie from 0 to 15, and one with levels beyond.
        std::vector<int> levels;
        for (int heading = 0; heading < 40; ++heading)
            levels.push_back(heading % 16);
        levels.insert(levels.end(), {3, -2, 700, 16, 0});
        for (const int level : levels) {
            const NodeId heading = doc.create(NodeKind::Heading, root);
            doc.append_text(heading, "h");
            doc.edit(heading).level = level;
        }
        // Pieces whose levels are all 0 or 1, as a run of one-cell tables with header cells makes them, some
        // folded: the kinds tell the level beside the fold.
        for (int table = 0; table < 12; ++table) {
            const NodeId made_table = doc.create(NodeKind::Table, root);
            const NodeId cell = doc.create(NodeKind::Cell, doc.create(NodeKind::Row, made_table));
            doc.append_text(cell, "t");
            doc.edit(cell).level = kHeaderCell;
            doc.edit(made_table).expanded = table % 3 != 0;
        }
        const NodeId section = doc.create(NodeKind::Section, root);
        for (int block = 0; block < 100; ++block)
            doc.create(NodeKind::Rule, section);
        const NodeId picture = doc.create(NodeKind::Image, root);
        doc.edit(picture).set_src("picture.png");
        doc.edit(picture).set_label("figure");
        return section;
    };
    Document plain;
    made(plain);
    std::optional<Document> packed(std::in_place);
    const NodeId section = made(*packed);
    // The copy shares the section's room of children; the section written after it holds that room still,
    // in a piece of its own.
    const Document copy = *packed;
    packed->edit(section).expanded = true;
    packed->pack();
    ASSERT_LT(packed->nodes.piece_bytes(), plain.nodes.piece_bytes());
    EXPECT_TRUE(same_nodes(*packed, plain));
    EXPECT_TRUE(most_runs_found(*packed));
    for (const NodeId written : {NodeId{2}, NodeId{4}, NodeId{6}, section}) {
        packed->append_text(written, "more");
        plain.append_text(written, "more");
    }
    EXPECT_TRUE(same_nodes(*packed, plain));
    packed.reset();
    plain = Document{};
    made(plain);
    EXPECT_TRUE(same_nodes(copy, plain));
}

TEST(PackedNodes, APieceWhoseEveryNodeHoldsEveryListReadsEachWhereItLiesAlsoInACopy)
{
    // A chain of figures, each holding the next, runs and attributes beside a level in 16 bits: the runs of
    // its pieces lie as far into the room as they can, after every node's children and attributes.
    const auto made = [](Document& doc) {
        NodeId above = doc.create(NodeKind::Doc);
        for (int figure = 0; figure < 40; ++figure) {
            const NodeId made_figure = doc.create(NodeKind::Figure, above);
            doc.edit(made_figure).spans.push_back(InlineSpan{.text = "f" + std::to_string(figure)});
            doc.edit(made_figure).set_label("l" + std::to_string(figure));
            doc.edit(made_figure).level = 100 + figure;
            above = made_figure;
        }
        doc.create(NodeKind::Paragraph, above);
    };
    Document plain;
    made(plain);
    Document packed;
    made(packed);
    packed.pack();
    ASSERT_LT(packed.nodes.piece_bytes(), plain.nodes.piece_bytes());
    EXPECT_TRUE(same_nodes(packed, plain));
    // A write after a copy makes the packed piece whole from a copy of its room, which both then read.
    const Document copy = packed;
    packed.edit(20).level = 7;
    EXPECT_TRUE(same_nodes(copy, plain));
    plain.edit(20).level = 7;
    EXPECT_TRUE(same_nodes(packed, plain));
}

TEST(PackedNodes, AParentAShortStepBackOrAmongAFewFarOnesPacksAndEveryParentReadsAsItWasWritten)
{
    // The parents of the sixteen nodes of one piece, each named by a code: a step back from the node, a
    // section among the first few of the flow (-1 for the first, -2 for the second, ...), none, or the last
    // node of the piece itself; the slots not named take a step back of one.
    constexpr int kNone = 0;
    constexpr int kLastOfThePiece = 1'000;
    struct Case {
        const char* name;
        std::vector<int> parents;
        bool packs;
    };
    const Case cases[] = {
        {"a step back each", {}, true},
        {"as far back as a byte holds", {252, 252}, true},
        {"a step further, kept as a far parent", {253}, true},
        {"four far parents", {-1, -2, -3, -4, -1, -4}, true},
        {"four far parents and one a step too far", {-1, -2, -3, -4, 253}, false},
        {"five far parents", {-1, -2, -3, -4, -5}, false},
        {"three far parents and none", {-1, -2, -3, kNone, kNone}, true},
        {"four far parents and none", {-1, -2, -3, -4, kNone}, false},
        {"a parent after its node", {kLastOfThePiece, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1}, true},
    };
    constexpr NodeId kFirst = 305;  // The first node of the twentieth piece.
    for (const Case& each : cases) {
        const auto made = [&] {
            Document doc;
            const NodeId root = doc.create(NodeKind::Doc);
            while (doc.nodes.size() + 1 < kFirst)
                doc.create(NodeKind::Section, root);
            for (NodeId id = kFirst; id < kFirst + PackedNodes::kCount; ++id)
                doc.create(NodeKind::Paragraph, root);
            for (std::size_t slot = 0; slot < PackedNodes::kCount; ++slot) {
                const auto id = static_cast<NodeId>(kFirst + slot);
                const int code = slot < each.parents.size() ? each.parents[slot] : 1;
                doc.detach(id);
                if (code == kNone)
                    continue;
                const NodeId parent = code == kLastOfThePiece ? kFirst + PackedNodes::kCount - 1
                                      : code < 0              ? static_cast<NodeId>(1 - code)
                                                              : static_cast<NodeId>(id - code);
                doc.add_child(parent, id);
            }
            return doc;
        };
        Document packed = made();
        const Document plain = made();
        packed.pack();
        EXPECT_TRUE(same_nodes(packed, plain)) << each.name;
        const std::size_t bytes = packed.nodes.piece_bytes();
        packed.edit(kFirst);
        EXPECT_EQ(packed.nodes.piece_bytes() > bytes, each.packs) << each.name;
        EXPECT_TRUE(same_nodes(packed, plain)) << each.name << ", opened again";
    }
}

TEST(PackedNodes, SmallBlocksOfALongFlowTakeFewBytesANodeAtRest)
{
    // Made as a reader makes them, each packed after it: a flow of rules, whose parent is the root far before
    // them, and of one-cell tables, each a table, a row and a header cell with its run. The pieces' bytes
    // with the lists of the nodes that hold children or runs, and what the allocator gives for the whole
    // document, its heads and rounding included, but for the root's list of blocks.
    struct Case {
        const char* name;
        void (*block)(Document& doc, NodeId root);
        double most;
        double most_allocated;
    };
    const Case cases[] = {
        {"rules", [](Document& doc, NodeId root) { doc.create(NodeKind::Rule, root); }, 6.75, 9.5},
        {"one-cell tables",
         [](Document& doc, NodeId root) {
             const NodeId row = doc.create(NodeKind::Row, doc.create(NodeKind::Table, root));
             const NodeId cell = doc.create(NodeKind::Cell, row);
             doc.append_text(cell, "c");
             doc.edit(cell).level = kHeaderCell;
         },
         22.75, 24.8},
    };
    for (const Case& each : cases) {
        const std::size_t before = test::allocated();
        std::optional<Document> doc(std::in_place);
        const NodeId root = doc->create(NodeKind::Doc);
        while (doc->nodes.size() < 9'000) {
            each.block(*doc, root);
            doc->pack_recent();
        }
        doc->pack();
        const auto nodes = static_cast<double>(doc->nodes.size());
        EXPECT_LE(static_cast<double>(doc->nodes.piece_bytes()) / nodes, each.most) << each.name;
        if (test::allocator_tells()) {
            const std::size_t blocks = doc->get(root).children_kept().allocated_bytes();
            EXPECT_LE(static_cast<double>(test::allocated() - before - blocks) / nodes, each.most_allocated)
                << each.name;
        }
    }
}

TEST(PackedNodes, PackingKeepsEveryStampOfAPieceWhoseStampsLieFarApart)
{
    // The nodes of one piece written one after another but the last, written further and further after
    // them, up to as far as a packed piece's stamps can lie (32,768 before its own) and past it: the piece
    // packs or stays whole, and no stamp changes either way.
    for (const int between : {20'000, 32'750, 32'751, 32'752, 32'753, 32'754, 65'520, 100'000}) {
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        while (doc.nodes.size() < 40)
            doc.create(NodeKind::Paragraph, root);
        for (NodeId id = 1; id < 16; ++id)
            doc.edit(id).level = 1;
        for (int write = 0; write < between; ++write)
            doc.edit(30);
        doc.edit(16).level = 2;
        std::vector<Stamp> before;
        for (std::size_t index = 0; index < doc.nodes.size(); ++index)
            before.push_back(doc.nodes.stamp(index));
        doc.pack();
        for (std::size_t index = 0; index < doc.nodes.size(); ++index)
            EXPECT_EQ(doc.nodes.stamp(index), before[index])
                << between << " writes apart, node " << index + 1;
    }
}

}  // namespace
}  // namespace quorvel

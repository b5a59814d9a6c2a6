#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/document.h"
#include "document/text_queries.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

/// Enough nodes for more than two branches of the table.
constexpr NodeId kManyNodes = 9000;

/// A root, and below it paragraphs whose text is their id, up to `last`.
Document numbered_paragraphs(NodeId last)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (NodeId id = 2; id <= last; ++id)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.root), std::to_string(id));
    return doc;
}

TEST(Document, CreatesNodesInOrderAndTakesTheLatestDocAsRoot)
{
    Document doc;
    EXPECT_EQ(doc.root, kNoNode);
    EXPECT_EQ(doc.create(NodeKind::Doc), 1u);
    EXPECT_EQ(doc.create(NodeKind::Paragraph, doc.root), 2u);
    doc.append_text(2, "a");
    doc.append_text(2, "");
    doc.append_text(2, "b", InlineKind::Link).set_href("/x");

    EXPECT_EQ(node_outline(doc, doc.root), R"(doc(p("a" "" a[href=/x]"b")))");
    EXPECT_EQ(doc.get(2).parent, 1u);
    EXPECT_EQ(doc.next_id(), 3u);

    doc.create(NodeKind::Doc);
    EXPECT_EQ(doc.root, 3u);
}

TEST(Document, ListsANodeWithABadParentNowhere)
{
    for (const NodeId parent : {3u, 99u}) {
        Document doc = numbered_paragraphs(2);
        const NodeId id = doc.create(NodeKind::Paragraph, parent);
        EXPECT_EQ(doc.get(id).parent, parent);
        for (const NodeView node : doc.nodes)
            EXPECT_EQ(std::ranges::count(node.children, id), 0);
    }
}

TEST(Document, LosesWritesToABadId)
{
    Document doc = numbered_paragraphs(2);
    const Stamp before = doc.stamp();

    for (const NodeId bad : {kNoNode, doc.next_id(), NodeId{kIdBound - 1}, kIdBound}) {
        doc.append_text(bad, "lost");
        doc.edit(bad).children.push_back(1);
        doc.detach(bad);
        EXPECT_FALSE(doc.add_child(bad, 2));
        EXPECT_FALSE(doc.add_child(1, bad));
        EXPECT_FALSE(doc.insert_after(bad, 2));
        EXPECT_FALSE(doc.insert_after(2, bad));

        EXPECT_FALSE(doc.has(bad));
        EXPECT_EQ(doc.get(bad), Node{});
        EXPECT_EQ(doc.edit(bad), Node{});
    }
    EXPECT_EQ(doc.stamp(), before);
}

TEST(Document, RelinksNodes)
{
    Document doc = numbered_paragraphs(5);
    doc.detach(5);
    doc.detach(4);
    EXPECT_EQ(doc.get(5).parent, kNoNode);
    EXPECT_FALSE(doc.insert_after(doc.root, 5));
    EXPECT_FALSE(doc.insert_after(4, 5));

    EXPECT_TRUE(doc.insert_after(2, 5));
    EXPECT_TRUE(doc.insert_child(doc.root, 99, 4));
    EXPECT_THAT(doc.get(doc.root).children, ElementsAre(2, 5, 3, 4));
    EXPECT_EQ(doc.get(5).parent, doc.root);
}

TEST(Document, AViewOfANodeLivesUntilTheNextWriteToItsDocument)
{
    using Write = void (*)(Document&);
    const std::vector<std::pair<const char*, Write>> writes = {
        {"edit of the node", [](Document& doc) { doc.edit(20).level = 1; }},
        {"edit of a neighbour", [](Document& doc) { doc.edit(21).spans[0].text = "changed"; }},
        {"edit of a far node", [](Document& doc) { doc.edit(40).expanded = false; }},
        {"creation", [](Document& doc) { doc.create(NodeKind::Rule); }},
        {"creation as a child", [](Document& doc) { doc.create(NodeKind::Rule, doc.root); }},
        {"a run added", [](Document& doc) { doc.append_text(3, "more"); }},
        {"a link", [](Document& doc) { doc.insert_after(20, doc.create(NodeKind::Rule)); }},
        {"an unlink", [](Document& doc) { doc.detach(20); }},
        {"the document replaced", [](Document& doc) { doc = numbered_paragraphs(5); }},
        {"its nodes replaced", [](Document& doc) { doc.nodes = numbered_paragraphs(5).nodes; }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        Document doc = numbered_paragraphs(40);
        const Document copy = doc;
        const NodeView read = doc.get(20);
        const NodeView of_copy = copy.get(20);
        const NodeView bad = doc.get(doc.next_id());
        EXPECT_TRUE(read.current());
        EXPECT_EQ(read.spans[0].text, "20");

        write(doc);

        // Only debug builds count writes; elsewhere every view reads as current.
#ifdef QUORVEL_CHECKED_VIEWS
        EXPECT_FALSE(read.current());
#endif
        EXPECT_TRUE(doc.get(20).current());
        EXPECT_TRUE(of_copy.current());
        EXPECT_TRUE(bad.current());
        EXPECT_EQ(of_copy.spans[0].text, "20");
        EXPECT_EQ(plain_text(copy, 21), "21");
    }
}

TEST(Document, AViewMovesWithItsNodesAndAReadingOfTheMovedFromCountsAfresh)
{
    Document doc = numbered_paragraphs(3);
    const NodeView read = doc.get(2);
    Document moved = std::move(doc);
    EXPECT_TRUE(read.current());
    EXPECT_EQ(read.spans[0].text, "2");
    moved.create(NodeKind::Rule);
#ifdef QUORVEL_CHECKED_VIEWS
    EXPECT_FALSE(read.current());
#endif
}

#ifdef QUORVEL_CHECKED_VIEWS
TEST(DocumentDeathTest, AViewReadAfterAWriteToItsDocumentStopsADebugBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Document doc = numbered_paragraphs(3);
    doc.edit(2).set_src("picture.png");
    const NodeView read = doc.get(2);
    EXPECT_EQ(read.src(), "picture.png");
    doc.edit(3).level = 2;
    EXPECT_DEATH((void)read.src(), "read after a write");
    EXPECT_DEATH((void)Node(read), "read after a write");
}
#endif

TEST(Document, ChangesToACopyAndToItsOriginalStayApart)
{
    Document original = numbered_paragraphs(kManyNodes);
    Document copy = original;

    copy.edit(5000).spans[0].text = "copy";
    copy.detach(2);
    const NodeId added = copy.create(NodeKind::Rule, copy.root);
    EXPECT_TRUE(std::ranges::equal(original.nodes, numbered_paragraphs(kManyNodes).nodes));

    original.edit(5001).spans[0].text = "original";
    original.create(NodeKind::Table, original.root);
    EXPECT_EQ(plain_text(copy, 5000), "copy");
    EXPECT_EQ(plain_text(copy, 5001), "5001");
    EXPECT_EQ(copy.get(added).kind, NodeKind::Rule);
}

TEST(Document, ACopySharesAllButTheFewNodesBesideTheOneItChanged)
{
    constexpr NodeId kChanged = 5000;
    constexpr NodeId kFewBeside = 32;
    const Document original = numbered_paragraphs(kManyNodes);
    Document copy = original;
    copy.edit(kChanged).level = 1;

    std::vector<NodeId> apart;
    for (NodeId id = 1; id <= kManyNodes; ++id) {
        if (copy.nodes.piece_place(id - 1) != original.nodes.piece_place(id - 1))
            apart.push_back(id);
        ASSERT_EQ(copy.stamp(id) == original.stamp(id), id != kChanged) << id;
    }
    ASSERT_FALSE(apart.empty());
    EXPECT_LE(apart.size(), kFewBeside);
    EXPECT_EQ(apart.back() - apart.front() + 1, apart.size()) << "the nodes apart are one run";
    EXPECT_TRUE(std::ranges::binary_search(apart, kChanged));
    EXPECT_EQ(original.get(kChanged).level, 0);
}

/// A table of `rows` rows of one cell each, whose text is the row's number, and whose first cell lies
/// beside the table among the nodes that are copied together.
/// The kind that some of the detachments below leave in place.
bool stays_a_heading(NodeKind kind)
{
    return kind == NodeKind::Heading;
}

TEST(Document, DetachesARunOfChildrenAsOneAtATimeWould)
{
    // Paragraphs and headings under the root, enough for a list shared by copies, and runs of them taken
    // out at random, with and without the headings staying, compared with taking each out on its own.
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        Document original;
        original.create(NodeKind::Doc);
        const int count = 1 + static_cast<int>(random() % 300);
        for (int at = 0; at < count; ++at)
            original.append_text(
                original.create(random() % 4 == 0 ? NodeKind::Heading : NodeKind::Paragraph, original.root),
                std::to_string(at));
        const std::size_t first = random() % (count + 2);
        const std::size_t end = first + random() % (count + 2);
        const bool headings_stay = random() % 2 == 0;

        Document batched = original;
        batched.detach_children(batched.root, first, end, headings_stay ? stays_a_heading : nullptr);
        Document one_by_one = original;
        const NodeIds children(original.get(original.root).children);
        for (std::size_t at = first; at < std::min(end, children.size()); ++at)
            if (!headings_stay || !stays_a_heading(original.get(children[at]).kind))
                one_by_one.detach(children[at]);

        EXPECT_EQ(document_outline(batched), document_outline(one_by_one)) << seed;
        for (const NodeId child : children)
            EXPECT_EQ(batched.get(child).parent, one_by_one.get(child).parent) << seed << " " << child;
        EXPECT_EQ(original.get(original.root).children, children) << seed;
    }
}

/// What a tree's links are, kept apart from any document: each node's parent and children, by id.
struct LinksModel {
    std::vector<NodeId> parent{kNoNode};
    std::vector<std::vector<NodeId>> children{{}};

    NodeId made(NodeId under)
    {
        parent.push_back(under);
        children.emplace_back();
        if (under != kNoNode)
            children[under].push_back(static_cast<NodeId>(parent.size() - 1));
        return static_cast<NodeId>(parent.size() - 1);
    }
    void detach(NodeId id)
    {
        if (parent[id] != kNoNode)
            std::erase(children[parent[id]], id);
        parent[id] = kNoNode;
    }
};

/// Whether every node of `doc` lists the parent and children that `model` holds for it.
testing::AssertionResult holds_links(const Document& doc, const LinksModel& model)
{
    if (doc.next_id() != model.parent.size())
        return testing::AssertionFailure() << "next id " << doc.next_id();
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        const std::vector<NodeId> listed(node.children.begin(), node.children.end());
        if (node.parent != model.parent[id] || listed != model.children[id] ||
            node.children.size() != model.children[id].size())
            return testing::AssertionFailure() << "node " << id;
    }
    return testing::AssertionSuccess();
}

TEST(Document, EveryStateKeptAsUndoKeepsItReadsBackTheLinksItWasGiven)
{
    // Trees of every kind of block, linked, moved, taken out and written through their lists at random, so
    // that their lists take every form, of none, one, two or many ids, among them ids that read as a tag or
    // an address where two are held in one word. States are kept as undo keeps them, gone back to and on
    // from, and each must read as a model of links built beside it does.
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        std::mt19937 random(seed);
        Document doc;
        LinksModel model;
        model.made(kNoNode);
        doc.create(NodeKind::Doc);
        std::vector<std::pair<Document, LinksModel>> kept;
        const auto any_node = [&] { return static_cast<NodeId>(1 + random() % (doc.next_id() - 1)); };
        const auto in_tree = [&](NodeId id) {
            for (NodeId at = id; at != kNoNode; at = model.parent[at])
                if (at == doc.root)
                    return true;
            return false;
        };
        for (int step = 0; step < 600; ++step) {
            const NodeId node = any_node();
            switch (random() % 8) {
            case 0:
            case 1: {
                // Under a node at random, or under none, to be linked later.
                const NodeId under = random() % 6 == 0 ? kNoNode : node;
                const auto kind = static_cast<NodeKind>(1 + random() % (kNodeKindCount - 1));
                ASSERT_EQ(doc.create(kind, under), model.made(under));
                break;
            }
            case 2:
                if (node != doc.root) {
                    doc.detach(node);
                    model.detach(node);
                }
                break;
            case 3: {
                // A node out of the tree linked again, at a place among its new siblings.
                const NodeId parent = any_node();
                if (model.parent[node] != kNoNode || node == doc.root || !in_tree(parent))
                    break;
                const std::size_t at = random() % (model.children[parent].size() + 2);
                ASSERT_TRUE(doc.insert_child(parent, at, node));
                auto& siblings = model.children[parent];
                siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(at, siblings.size())),
                                node);
                model.parent[node] = parent;
                break;
            }
            case 4: {
                const std::size_t count = model.children[node].size();
                const std::size_t first = random() % (count + 1);
                const std::size_t end = first + random() % (count + 2);
                const std::vector<NodeId> before = model.children[node];
                doc.detach_children(node, first, end);
                for (std::size_t at = first; at < std::min(end, count); ++at)
                    model.detach(before[at]);
                break;
            }
            case 5: {
                // Written through the list itself, reordered.
                auto& listed = doc.edit(node).children;
                std::ranges::reverse(listed);
                std::ranges::reverse(model.children[node]);
                break;
            }
            case 6: kept.emplace_back(doc, model); break;
            case 7:
                // Back to a state kept, as undo goes, or on to a later one, as redo does, and on from there.
                if (!kept.empty() && random() % 3 == 0) {
                    const auto& [state, links] = kept[random() % kept.size()];
                    doc = state;
                    model = links;
                }
                break;
            }
        }
        ASSERT_TRUE(holds_links(doc, model)) << seed;
        for (const auto& [state, links] : kept)
            ASSERT_TRUE(holds_links(state, links)) << seed;
    }
}

Document long_table(int rows)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId table = doc.create(NodeKind::Table, doc.root);
    for (int row = 0; row < rows; ++row)
        doc.append_text(doc.create(NodeKind::Cell, doc.create(NodeKind::Row, table)), std::to_string(row));
    return doc;
}

TEST(Document, ALongListOfChildrenIsSharedByCopiesUntilOneOfThemChangesIt)
{
    constexpr NodeId kTable = 2;
    constexpr NodeId kFirstCell = 4;
    const Document original = long_table(100);
    Document copy = original;

    // A letter in the first cell copies the table's node with it, but not its rows.
    copy.append_text(kFirstCell, "!");
    ASSERT_NE(copy.nodes.piece_place(kTable - 1), original.nodes.piece_place(kTable - 1));
    EXPECT_TRUE(copy.get(kTable).children_kept().shares_room_with(original.get(kTable).children_kept()));
    EXPECT_EQ(copy.get(kTable), original.get(kTable));

    // Rows added to and taken from the copy stay in it, and the other way round.
    Document later = copy;
    const NodeId added = copy.create(NodeKind::Row);
    ASSERT_TRUE(copy.insert_child(kTable, 0, added));
    later.detach(later.get(kTable).children.back());
    EXPECT_EQ(copy.get(kTable).children.size(), 101u);
    EXPECT_EQ(copy.get(kTable).children.front(), added);
    EXPECT_EQ(later.get(kTable).children.size(), 99u);
    EXPECT_EQ(original.get(kTable), long_table(100).get(kTable));
    EXPECT_EQ(document_outline(original), document_outline(long_table(100)));
    EXPECT_FALSE(copy.get(kTable).children_kept().shares_room_with(original.get(kTable).children_kept()));
}

/// A long list of children that a copy shares, as a reader's copy shares the top of the document it read,
/// given one more child by each way of adding one: the list is copied once, with room for an eighth more
/// rather than twice its length, and the copy it shared keeps its own.
TEST(Document, ALongSharedListGivenOneMoreChildKeepsASpareEighthNotDouble)
{
    constexpr NodeId kTable = 2;
    constexpr int kRows = 1000;
    constexpr std::size_t kGrown = kRows + 1;
    // As a reader leaves the lists it read: without room to spare.
    Document original = long_table(kRows);
    original.edit(kTable).children.shrink_to_fit();
    const std::vector<std::function<void(Document&)>> additions = {
        [](Document& doc) { doc.create(NodeKind::Row, kTable); },
        [](Document& doc) { doc.add_child(kTable, doc.create(NodeKind::Row)); },
        [](Document& doc) { doc.insert_child(kTable, 0, doc.create(NodeKind::Row)); },
        [](Document& doc) { doc.insert_child(kTable, kRows / 2, doc.create(NodeKind::Row)); },
    };
    for (std::size_t way = 0; way < additions.size(); ++way) {
        Document copy = original;
        additions[way](copy);
        const NodeIds& rows = copy.edit(kTable).children;
        EXPECT_EQ(rows.size(), kGrown) << way;
        EXPECT_LE(rows.capacity(), kGrown + kGrown / 8) << way;
        EXPECT_EQ(original.get(kTable), long_table(kRows).get(kTable)) << way;
    }
}

/// The nodes whose stamps differ between two tables, the new ones among them, by a full comparison.
std::vector<std::size_t> differing_nodes(const std::vector<Stamp>& before, const Document& now)
{
    std::vector<std::size_t> differing;
    for (std::size_t index = 0; index < now.nodes.size(); ++index)
        if (index >= before.size() || before[index] != now.nodes.stamp(index))
            differing.push_back(index);
    return differing;
}

TEST(Document, TellsAReaderWhichNodesChangedSinceItLastLooked)
{
    Document doc = numbered_paragraphs(kManyNodes);
    SeenStamps seen;
    std::vector<Stamp> stamps;
    const auto check = [&](const char* step) {
        std::vector<std::size_t> reported;
        doc.nodes.catch_up(seen, [&](std::size_t index) { reported.push_back(index); });
        EXPECT_EQ(reported, differing_nodes(stamps, doc)) << step;
        stamps.clear();
        for (std::size_t index = 0; index < seen.table.size(); ++index)
            stamps.push_back(seen.table.stamp(index));
        ASSERT_EQ(stamps.size(), doc.nodes.size()) << step;
        // What the reader keeps costs no copy of a node.
        EXPECT_EQ(seen.table.piece_place(0), doc.nodes.piece_place(0)) << step;
    };

    check("first look");
    check("nothing changed");
    const Document before = doc;
    doc.edit(5000).level = 1;
    doc.edit(2).level = 2;
    check("a write in two branches");
    doc.append_text(doc.create(NodeKind::Paragraph, doc.root), "new");
    check("a new node and its parent");
    doc = before;
    check("an earlier state");
    doc = numbered_paragraphs(kManyNodes + 70);
    check("another document");
    doc = numbered_paragraphs(10);
    check("a shorter one");
}

TEST(Document, NeverGivesTwoStatesOneStamp)
{
    Document doc = numbered_paragraphs(2);
    const Document snapshot = doc;
    std::set<Stamp> seen{doc.stamp(2)};
    const auto edit_and_check = [&] {
        doc.edit(2).level += 1;
        EXPECT_TRUE(seen.insert(doc.stamp(2)).second);
        EXPECT_EQ(doc.stamp(), doc.stamp(2));
    };

    edit_and_check();
    edit_and_check();  // In place this time.
    doc = snapshot;
    EXPECT_EQ(doc.stamp(), snapshot.stamp());
    edit_and_check();
    std::thread(edit_and_check).join();
    std::thread(edit_and_check).join();
}

TEST(Document, KeepsTheStampsOfNodesWhoseNeighboursAreWrittenOnOtherThreads)
{
    // Each thread draws stamps from a block of its own, so a write may stamp lower than one before it.
    Document doc = numbered_paragraphs(16);
    const Stamp untouched = doc.stamp(2);
    std::thread([&doc] { doc.edit(3).level = 1; }).join();
    const Stamp on_the_thread = doc.stamp(3);
    doc.edit(4).level = 1;
    std::thread([&doc] { doc.edit(5).level = 1; }).join();
    doc.edit(6).level = 1;

    EXPECT_EQ(doc.stamp(2), untouched);
    EXPECT_EQ(doc.stamp(3), on_the_thread);
    EXPECT_EQ(doc.stamp(), doc.stamp(6));
    const std::set<Stamp> written = {doc.stamp(2), doc.stamp(3), doc.stamp(4), doc.stamp(5), doc.stamp(6)};
    EXPECT_EQ(written.size(), 5u);
}

TEST(Document, CanBeBuiltAnewAfterAMove)
{
    Document doc = numbered_paragraphs(3);
    const Document taken = std::move(doc);

    EXPECT_EQ(doc.create(NodeKind::Doc), 1u);
    EXPECT_EQ(document_outline(taken), R"(p("2") p("3"))");
}

TEST(Document, CopiesChangeOnSeveralThreadsAtOnce)
{
    constexpr NodeId kLast = 500;
    std::array<Document, 4> copies;
    copies.fill(numbered_paragraphs(kLast));
    {
        std::vector<std::jthread> threads;
        for (Document& copy : copies)
            threads.emplace_back([&copy] {
                // One past the end as well: the threads must not meet on a bad id either.
                for (NodeId id = 2; id <= kLast + 1; ++id)
                    copy.append_text(id, "!");
                // The root's long list of children, which all the copies share, changes in each of them.
                copy.detach(2);
                copy.create(NodeKind::Rule, copy.root);
            });
    }
    for (const Document& copy : copies) {
        for (NodeId id = 2; id <= kLast; ++id)
            ASSERT_EQ(plain_text(copy, id), std::to_string(id) + "!");
        const NodeIdsView children = copy.get(copy.root).children;
        ASSERT_EQ(children.size(), kLast - 1);
        EXPECT_EQ(children.front(), 3u);
        EXPECT_EQ(children.back(), kLast + 1);
    }
}

}  // namespace
}  // namespace quorvel

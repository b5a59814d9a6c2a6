/*
 * Checks how selectors (a block's anchor, path, line range or quoted text) are turned into places
 * in a document and back, on small documents written in an outline notation. The first tests pin
 * exact results on fixed documents: nodes, lines, cuts, titles and the trimming of locators. The
 * last two make random edits from fixed seeds and demand that a lookup through a kept index equals
 * the same lookup without one. There the index lives through all the steps of a seed while the
 * document changes beneath it, so an edit that the index misses can show up as a difference at
 * that step.
 */
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hypertext/block_selectors.h"
#include "hypertext/resolve_locator.h"
#include "hypertext/selector_resolution.h"
#include "support/index_walk_edits.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

using enum SelectorKind;

// Gives its tests one document whose two sections bear the same heading, so that the anchor
// "Results" is ambiguous, and whose labelled first paragraph has its text split over two spans.
// Changing the outline shifts the paths and results that the tests state as literals.
class Selectors : public testing::Test {
protected:
    // Follows child indexes down from the root: at({1, 1, 0}) is the first item of the list in the
    // first section. An empty path gives the root.
    NodeId at(std::initializer_list<std::size_t> path) const
    {
        NodeId id = doc.root;
        for (const std::size_t index : path)
            id = doc.get(id).children.at(index);
        return id;
    }

    const Document doc =
        read_outline(R"(p[label=top]("a\né" em"\nb") section(h("Results") ul(li("one") li("two")) image) )"
                     R"(section(h("Results") table(tr(td("cell")))))")
            .doc;
};

TEST_F(Selectors, NameNodesByAnchorOrPathWithinAScope)
{
    // A path may end in a dot. Its steps count from the scope: "2" within the first section is the
    // image, while in the whole document it would be the second section.
    EXPECT_EQ(resolve_node(doc, kNoNode, {Path, "1.1.0."}), at({1, 1, 0}));
    EXPECT_EQ(resolve_node(doc, at({1}), {Path, "2"}), at({1, 2}));
    // Child 0 of the second section is its heading, and a path to that heading is expected to give
    // the section.
    EXPECT_EQ(resolve_node(doc, kNoNode, {Path, "2.0"}), at({2}));
    // Both sections answer to "results" once case is ignored; the first in the document is taken.
    EXPECT_EQ(resolve_node(doc, kNoNode, {Id, "results"}), at({1}));
    EXPECT_FALSE(resolve_node(doc, at({1}), {Id, "top"}));
    EXPECT_FALSE(resolve_node(doc, kNoNode, {Rect, "1"}));
    // The root has children 0 to 2, so "3" is past the end. The last number exceeds 32 bits and
    // must fail rather than wrap round to some valid index.
    for (const char* path : {"3", "1..1", ".1", "a", "-1", "+1", "99999999999"})
        EXPECT_FALSE(resolve_node(doc, kNoNode, {Path, path})) << path;
}

TEST_F(Selectors, PreferAnAnchorThatLeadsBackToTheBlock)
{
    EXPECT_EQ(node_selector(doc, at({1})), (Selector{Id, "Results"}));
    // The anchor "Results" would lead to the first section, so the second is named by its path.
    // The list item below has neither label nor heading and gets a path too.
    EXPECT_EQ(node_selector(doc, at({2})), (Selector{Path, "2"}));
    EXPECT_EQ(node_selector(doc, at({1, 1, 0})), (Selector{Path, "1.1.0"}));
    EXPECT_EQ(line_selector(12, 15).value, "12-15");
    // An end before the start is dropped, which leaves a single line.
    EXPECT_EQ(line_selector(12, 3).value, "12");
}

TEST(LineSelectors, CountAnEmptyLineBetweenBlocks)
{
    const Document doc = read_outline(R"(p("é\n" em"b") p("c\nd"))").doc;
    const std::pair<std::string, std::string_view> cases[] = {
        {"1", R"(p("^é|\n" em"b") p("c\nd"))"},
        {"1-2", R"(p("^é\n" em"b|") p("c\nd"))"},
        {"3", R"(p("é\n" em"b") p("^c|\nd"))"},
        {"2-9", R"(p("é\n^" em"b") p("c\nd|"))"},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(marked_outline(doc, resolve_line(doc, kNoNode, {Line, lines}).value()), expected);
    for (const char* lines : {"", "0", "6", "2-1", "2-", "-2"})
        EXPECT_FALSE(resolve_line(doc, kNoNode, {Line, lines})) << lines;

    const NodeIdsView blocks = doc.get(doc.root).children;
    EXPECT_FALSE(resolve_line(doc, blocks[0], {Line, "2-4"}));
    EXPECT_EQ(text_block_lines(doc), (std::vector<BlockLine>{{blocks[0], 1}, {blocks[1], 4}}));
    EXPECT_EQ(line_number(doc, {blocks[0], 0, 1}), 1u);
    EXPECT_EQ(line_number(doc, {blocks[0], 0, 2}), 2u);
    // A caret without a node gives the last line, which is also the number of lines; the random
    // line test below bounds its ranges with it.
    EXPECT_EQ(line_number(doc, {}), 5u);
    EXPECT_EQ(line_number({}, {}), 0u);
}

TEST_F(Selectors, OfferOnlyBlocksThatStandOnTheirOwnAsCuts)
{
    // Results run from the innermost block outwards. The list around the item is passed over, and
    // so are the cell and the row in the next check.
    EXPECT_EQ(cut_blocks(doc, at({1, 1, 0})), (std::vector{at({1, 1, 0}), at({1})}));
    EXPECT_EQ(cut_blocks(doc, at({2, 1, 0, 0})), (std::vector{at({2, 1}), at({2})}));
    EXPECT_EQ(cut_blocks(doc, at({1, 0})), std::vector{at({1})});

    EXPECT_EQ(block_title(doc, at({1}), 40), "Results");
    EXPECT_EQ(block_title(doc, at({1, 1}), 7), "one two");
    // The full text would be "a é b", with line feeds turned into spaces: five characters against
    // a limit of four, so three are kept and the ellipsis is the fourth.
    EXPECT_EQ(block_title(doc, at({0}), 4), "a é…");
    EXPECT_EQ(block_kind_name(NodeKind::Cell), "Block");
}

TEST_F(Selectors, ALocatorIsTrimmedToWhatStillResolves)
{
    // Each // step is resolved inside the cut before it, and # names a point inside the last cut.
    // A missing cut ends the walk: in the second row "gone" takes path:0 and the point with it,
    // and it alone is reported. A missing point costs only itself. Text and line cuts also give a
    // selection: "one two" spans both items, so the cut is their list and the point is the first
    // item.
    const struct {
        std::string_view text, kept, missing;
        NodeId cut, point;
    } cases[] = {
        {"p//id:Results#path:2", "p//id:Results#path:2", "", at({1}), at({1, 2})},
        {"p//path:1//id:gone//path:0#x", "p//path:1", "gone", at({1}), kNoNode},
        {"p//text:one%20two", "p//text:one%20two", "", at({1, 1}), at({1, 1, 0})},
        {"p//text:one//path:0", "p//text:one", "0", at({1, 1, 0}), kNoNode},
        {"p//line:1#gone", "p//line:1", "gone", at({0}), at({0})},
    };
    for (const auto& [text, kept, missing, cut, point] : cases) {
        SCOPED_TRACE(text);
        // Not const, because resolve_locator trims it in place; it is formatted only after that
        // call.
        Locator locator = parse_locator(text);
        std::string reported;
        const ResolvedLocator resolved = resolve_locator(doc, locator, reported);
        EXPECT_EQ(format_locator(locator), kept);
        EXPECT_EQ(reported, missing);
        EXPECT_EQ(resolved.cut, cut);
        EXPECT_EQ(resolved.point, point);
        // A row without a point relies on a default Selection having kNoNode as its anchor's node.
        EXPECT_EQ(resolved.selection.value_or(Selection{}).anchor.node, point);
    }
}

// Sections, their headings, labelled blocks and notes made, renamed, retitled, moved and detached, and the
// document put back to earlier states as undo does; every locator of anchors and paths resolved through the
// view's kept index finds what the walk finds, and every block is named by the same selector.
TEST(AnchorSelectors, FoundThroughTheKeptIndexAreThoseOfTheWalkAfterEveryEdit)
{
    // Two words differ only in case and one begins another, so blocks compete for an anchor; "2"
    // could also be read as a path.
    const std::array<std::string, 6> words = {"intro", "Intro", "results", "Results part", "key", "2"};
    std::vector<std::string> locators;
    for (const std::string& word : words) {
        locators.push_back("p#id:" + word);
        locators.push_back("p//id:" + word + "#id:" + words[0]);
        locators.push_back("p//id:" + word + "#path:0");
        locators.push_back("p//path:1#id:" + word);
        locators.push_back("p//id:" + word + "//id:" + words[2] + "#id:" + words[4]);
    }
    for (unsigned seed = 1; seed <= 6; ++seed) {
        IndexWalkEdits edits(seed);
        const auto pick = [&](std::size_t below) { return edits.pick(below); };
        const auto word = [&] { return words[pick(words.size())]; };
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        // Made once for each seed and not cleared between steps, so it has to notice by itself
        // that an edit or a return to an earlier state has outdated it.
        AnchorIndex index;
        for (int step = 0; step < 300; ++step) {
            const auto some_node = [&] { return edits.some_node(doc); };
            switch (const std::size_t kind = pick(8)) {
            case 0:
            case 1: {
                const NodeId parent = pick(3) == 0 ? some_node() : root;
                const NodeId section = doc.create(NodeKind::Section, parent);
                doc.append_text(doc.create(NodeKind::Heading, section), word());
                if (pick(2) == 0)
                    doc.append_text(doc.create(NodeKind::Paragraph, section), word());
                break;
            }
            case 2: {
                constexpr std::array kKinds = {NodeKind::Paragraph, NodeKind::Footnote, NodeKind::Heading};
                const NodeId made =
                    doc.create(kKinds[pick(kKinds.size())], pick(2) == 0 ? root : some_node());
                doc.append_text(made, word());
                break;
            }
            case 3:
            case 4:
            // Draws 3 to 5 become edit_any's kinds 0 to 2. `word` is handed over uncalled.
            case 5: edits.edit_any(doc, root, kind - 3, word); break;
            case 6: edits.keep(doc); break;
            case 7: edits.go_back(doc); break;
            }
            for (const std::string& text : locators) {
                Locator walked = parse_locator(text);
                // Each lookup trims its own copy, so the trimmed locators can be compared as well.
                Locator indexed = walked;
                std::string walk_missing;
                std::string index_missing;
                const ResolvedLocator by_walk = resolve_locator(doc, walked, walk_missing);
                const ResolvedLocator by_index = resolve_locator(doc, indexed, index_missing, &index);
                ASSERT_EQ(by_index.cut, by_walk.cut) << text << ", seed " << seed << ", step " << step;
                ASSERT_EQ(by_index.point, by_walk.point) << text << ", seed " << seed << ", step " << step;
                ASSERT_EQ(by_index.selection, by_walk.selection)
                    << text << ", seed " << seed << ", step " << step;
                ASSERT_EQ(index_missing, walk_missing) << text << ", seed " << seed << ", step " << step;
                ASSERT_EQ(format_locator(indexed), format_locator(walked)) << text;
            }
            // Ids run from 1 up to and including nodes.size(), and has() passes over those not to
            // be asked about.
            for (NodeId id = 1; id <= doc.nodes.size(); ++id)
                if (doc.has(id)) {
                    ASSERT_EQ(node_selector(doc, id, &index), node_selector(doc, id))
                        << id << ", seed " << seed << ", step " << step;
                }
        }
    }
}

// Blocks of text with and without line feeds made, retyped, given more runs, turned into other kinds, nested
// in one another, moved and detached, and the document put back to earlier states as undo does; every line
// selector resolved through the view's kept line index, and the line of every place, are the walk's.
TEST(LineSelectors, FoundThroughTheKeptIndexAreThoseOfTheWalkAfterEveryEdit)
{
    // Blocks with no line feed, one, several, two in a row, nothing else, and no text at all.
    const std::array<std::string, 6> words = {"one", "two\nlines", "\n", "a\nb\nc", "", "x\n\ny"};
    constexpr std::array kKinds = {NodeKind::Paragraph, NodeKind::Heading, NodeKind::CodeBlock,
                                   NodeKind::Section, NodeKind::Quote};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        IndexWalkEdits edits(seed);
        const auto pick = [&](std::size_t below) { return edits.pick(below); };
        const auto word = [&] { return words[pick(words.size())]; };
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        LineIndex index;
        for (int step = 0; step < 400; ++step) {
            const NodeId some = edits.some_node(doc);
            switch (const std::size_t kind = pick(10)) {
            case 0:
            case 1:
                doc.append_text(doc.create(kKinds[pick(kKinds.size())], pick(4) == 0 ? some : root), word());
                break;
            case 2:
            case 3:
            case 4:
                // Typing: the text of one block alone, as most edits write.
                doc.append_text(some, word(), pick(2) == 0 ? InlineKind::Text : InlineKind::Code);
                break;
            // Changes the kind and leaves the text alone, so an index that watched only text would
            // miss it.
            case 5: doc.edit(some).kind = kKinds[pick(kKinds.size())]; break;
            case 6:
            case 7: edits.edit_any(doc, root, kind - 5, word); break;
            case 8: edits.keep(doc); break;
            case 9: edits.go_back(doc); break;
            }
            const std::string trace = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const std::uint32_t lines = line_number(doc, {});
            // Runs two lines past the end, so ranges that begin beyond the last line are compared
            // too, even when the document has no lines.
            for (std::uint32_t first = 1; first <= lines + 2;
                 first += 1 + static_cast<std::uint32_t>(pick(3))) {
                const std::string range =
                    std::to_string(first) + (pick(2) == 0 ? "" : "-" + std::to_string(first + pick(6)));
                const NodeId scope = pick(3) == 0 ? edits.some_node(doc) : kNoNode;
                ASSERT_EQ(resolve_line(doc, scope, {Line, range}, &index),
                          resolve_line(doc, scope, {Line, range}))
                    << range << ", " << trace;
            }
            // There is no has() check here, so both lookups have to agree for every id up to
            // nodes.size().
            for (NodeId id = 1; id <= doc.nodes.size(); ++id) {
                const NodeView node = doc.get(id);
                const auto end = static_cast<std::uint32_t>(node.spans.size());
                // The third place is one character into the middle span; in a block without spans
                // it names a position that does not exist, and the two answers must still match.
                for (const Caret place : {Caret{id}, caret_at_end(node), Caret{id, end / 2, 1}})
                    ASSERT_EQ(line_number(doc, place, &index), line_number(doc, place))
                        << id << ", " << trace;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hypertext/block_selectors.h"
#include "hypertext/resolve_locator.h"
#include "hypertext/selector_resolution.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

using enum SelectorKind;

class Selectors : public testing::Test {
protected:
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
    EXPECT_EQ(resolve_node(doc, kNoNode, {Path, "1.1.0."}), at({1, 1, 0}));
    EXPECT_EQ(resolve_node(doc, at({1}), {Path, "2"}), at({1, 2}));
    EXPECT_EQ(resolve_node(doc, kNoNode, {Path, "2.0"}), at({2}));
    EXPECT_EQ(resolve_node(doc, kNoNode, {Id, "results"}), at({1}));
    EXPECT_FALSE(resolve_node(doc, at({1}), {Id, "top"}));
    EXPECT_FALSE(resolve_node(doc, kNoNode, {Rect, "1"}));
    for (const char* path : {"3", "1..1", ".1", "a", "-1", "+1", "99999999999"})
        EXPECT_FALSE(resolve_node(doc, kNoNode, {Path, path})) << path;
}

TEST_F(Selectors, PreferAnAnchorThatLeadsBackToTheBlock)
{
    EXPECT_EQ(node_selector(doc, at({1})), (Selector{Id, "Results"}));
    EXPECT_EQ(node_selector(doc, at({2})), (Selector{Path, "2"}));
    EXPECT_EQ(node_selector(doc, at({1, 1, 0})), (Selector{Path, "1.1.0"}));
    EXPECT_EQ(line_selector(12, 15).value, "12-15");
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

    const NodeIds& blocks = doc.get(doc.root).children;
    EXPECT_FALSE(resolve_line(doc, blocks[0], {Line, "2-4"}));
    EXPECT_EQ(text_block_lines(doc), (std::vector<BlockLine>{{blocks[0], 1}, {blocks[1], 4}}));
    EXPECT_EQ(line_number(doc, {blocks[0], 0, 1}), 1u);
    EXPECT_EQ(line_number(doc, {blocks[0], 0, 2}), 2u);
    EXPECT_EQ(line_number(doc, {}), 5u);
    EXPECT_EQ(line_number({}, {}), 0u);
}

TEST_F(Selectors, OfferOnlyBlocksThatStandOnTheirOwnAsCuts)
{
    EXPECT_EQ(cut_blocks(doc, at({1, 1, 0})), (std::vector{at({1, 1, 0}), at({1})}));
    EXPECT_EQ(cut_blocks(doc, at({2, 1, 0, 0})), (std::vector{at({2, 1}), at({2})}));
    EXPECT_EQ(cut_blocks(doc, at({1, 0})), std::vector{at({1})});

    EXPECT_EQ(block_title(doc, at({1}), 40), "Results");
    EXPECT_EQ(block_title(doc, at({1, 1}), 7), "one two");
    EXPECT_EQ(block_title(doc, at({0}), 4), "a é…");
    EXPECT_EQ(block_kind_name(NodeKind::Cell), "Block");
}

TEST_F(Selectors, ALocatorIsTrimmedToWhatStillResolves)
{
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
        Locator locator = parse_locator(text);
        std::string reported;
        const ResolvedLocator resolved = resolve_locator(doc, locator, reported);
        EXPECT_EQ(format_locator(locator), kept);
        EXPECT_EQ(reported, missing);
        EXPECT_EQ(resolved.cut, cut);
        EXPECT_EQ(resolved.point, point);
        EXPECT_EQ(resolved.selection.value_or(Selection{}).anchor.node, point);
    }
}

}  // namespace
}  // namespace quorvel

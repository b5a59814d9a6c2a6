#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "editing/diff_marks.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

/// The changed blocks, with their marked words in brackets.
std::string shown(const Document& doc, const DiffSide& side)
{
    std::vector<std::string> blocks;
    for (const NodeId id : side.changed) {
        std::u32string text = utf8_code_points(plain_text(doc, id));
        for (auto word = side.words.rbegin(); word != side.words.rend(); ++word)
            if (word->node == id)
                text.insert(word->end, U"]").insert(word->start, U"[");
        blocks.push_back(utf8_encode(text));
    }
    return join(blocks, " / ");
}

Document numbered_paragraphs(int count)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (int number = 0; number < count; ++number)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.root), std::to_string(number));
    return doc;
}

TEST(DiffMarks, MarksChangedBlocksAndTheWordsOfSimilarOnes)
{
    const struct {
        std::string_view before, after, removed, added;
    } cases[] = {
        {R"(p("a b"))", R"(h(strong"a" " b"))", "", ""},
        {R"(p("a") p("c"))", R"(p("a") p("b") p("c"))", "", "b"},
        {R"(p("the café, red car"))", R"(p("The café: blue car!"))", "the café, [red] car",
         "The café: [blue] car!"},
        {R"(p("a b c"))", R"(p("a x y"))", "a b c", "a x y"},
        {R"(p("a b c"))", R"(p("a b x") p("a b y"))", "a b [c]", "a b [x] / a b y"},
        {R"(p("a") p("b") p("c"))", R"(p("b") p("c") p("a"))", "a", "a"},
        {"", R"(p("a"))", "", "a"},
    };
    for (const auto& [before, after, removed, added] : cases) {
        const Document old_doc = read_outline(before).doc;
        const Document new_doc = read_outline(after).doc;
        const DiffMarks marks = compute_diff_marks(old_doc, new_doc);
        EXPECT_EQ(shown(old_doc, marks.old_side), removed) << after;
        EXPECT_EQ(shown(new_doc, marks.new_side), added) << after;
        EXPECT_EQ(compute_diff_marks(old_doc, new_doc, DiffDetail::Blocks).new_side,
                  DiffSide{marks.new_side.changed});
    }
}

TEST(DiffMarks, AlignsOnlyWhatLiesBetweenTheCommonEndsAndGivesUpOnTooMuch)
{
    const Document old_doc = numbered_paragraphs(6'000);
    const std::vector<NodeId> blocks = text_nodes(old_doc, old_doc.root);
    Document new_doc = old_doc;
    const auto changed_after_editing = [&](std::size_t index) {
        new_doc.append_text(blocks[index], "!");
        return compute_diff_marks(old_doc, new_doc, DiffDetail::Blocks).new_side.changed.size();
    };
    EXPECT_EQ(changed_after_editing(100), 1u);
    EXPECT_EQ(changed_after_editing(200), 2u);
    EXPECT_EQ(changed_after_editing(5'099), 5'000u);
}

TEST(DiffMarks, PlacesChangesOnTheOverviewByLine)
{
    const Document doc = numbered_paragraphs(11);
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    EXPECT_EQ(diff_overview_positions(doc, std::vector{blocks[10], blocks[5], doc.root}),
              (std::vector{0.f, 0.5f, 1.f}));
    EXPECT_EQ(diff_overview_positions(numbered_paragraphs(1), blocks), std::vector{0.f});
}

}  // namespace
}  // namespace quorvel

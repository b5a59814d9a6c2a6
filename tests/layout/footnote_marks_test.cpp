/*
 * Checks the steps by which footnotes reach a strip at the bottom of the view: finding the
 * references in view, copying their notes out by key, fitting as many as leave their lines
 * uncovered, and splitting them into columns. The first cases use small documents and hand-worked
 * figures. The column cases then compare balance_columns_of_every_count with two slow helpers on
 * seeded random heights: one tries every split and gives only the least tallest height, the other
 * fills a table and gives the exact starts, so ties are checked as well.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include <gmock/gmock.h>

#include "document/text_queries.h"
#include "layout/footnote_marks.h"
#include "layout/typewriter.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

// Every reference shows the same "1", so the keys that the tests expect can only come from href.
InlineSpan reference_to(const char* key)
{
    return {.kind = InlineKind::FootnoteRef, .text = "1", .attributes = SpanAttributes{.href = key}};
}

// The note hangs from doc.root, so the document needs its root before this is called. It starts
// with no content; a test that reads its text adds blocks itself.
NodeId add_note(Document& doc, const char* label)
{
    const NodeId note = doc.create(NodeKind::Footnote, doc.root);
    doc.edit(note).set_label(label);
    return note;
}

TEST(FootnoteMarks, EachKeyInViewGivesOneMarkUnlessItsNoteIsInViewToo)
{
    test::Typewriter page;
    // The empty key gives no mark, while "B" and "b" give one each though they differ only in
    // case. The key "a" is marked at 20 rather than 60, its highest place, and the last field
    // expected, 4, is its fifth place among the references counted from zero.
    page.type(60, {reference_to("a"), reference_to(""), reference_to("B"), reference_to("b")});
    page.type(20, {reference_to("a")});
    page.type(500, {reference_to("c")});
    page.layout.boxes = {{add_note(page.doc, "b"), 0, 200, 10, 20}};

    EXPECT_THAT(visible_footnote_marks(page.doc, page.layout, {0, 100}),
                ElementsAre(FieldsAre("a", 20, 4), FieldsAre("B", 60, 2), FieldsAre("b", 60, 3)));
    // With the view reaching to 200, where the box of note "b" lies, that note counts as in view
    // and takes both "B" and "b" out. The key "a" has no note in the document and still stays.
    EXPECT_THAT(visible_footnote_keys(page.doc, page.layout, {0, 200}), ElementsAre("a"));
}

TEST(FootnoteMarks, NotesAreCopiedWholeInTheOrderOfTheKeys)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId first = add_note(doc, "a");
    const NodeId second = add_note(doc, "b");
    doc.append_text(doc.create(NodeKind::ListItem, doc.create(NodeKind::List, second)), "deep");
    doc.append_text(doc.create(NodeKind::Paragraph, second), "after");

    std::vector<NodeId> ids;
    // "B" finds the note labelled "b", "gone" is passed over without leaving a gap, and the ids
    // are those of the source document, in the order of the keys and not of the notes.
    const Document notes = extract_footnotes(doc, std::vector<std::string>{"B", "gone", "a"}, &ids);
    EXPECT_THAT(ids, ElementsAre(second, first));
    ASSERT_EQ(notes.get(notes.root).children.size(), 2);
    const NodeView copy = notes.get(notes.get(notes.root).children[0]);
    EXPECT_EQ(copy.label(), "b");
    ASSERT_EQ(copy.children.size(), 2);
    EXPECT_EQ(plain_text(notes, notes.get(copy.children[0]).children.at(0)), "deep");
    EXPECT_EQ(plain_text(notes, copy.children[1]), "after");
}

TEST(FootnoteStrip, NeverCoversTheLineOfANoteThatItShowsIfThatCanBeHelped)
{
    // Indexed by the number of notes shown, so it starts with 0 for none and has one entry more
    // than there are notes.
    const std::vector<double> heights{0, 30, 50, 70};
    // The strip rises from 500. In the fourth case three notes need 70, reaching up to 430 and
    // over the third line at 440, so two are shown; their 50 grows to 60 to cover the line of the
    // note left out. In the sixth, covering the second line from 380 would take 120, above the
    // limit of 100, so the height stays 30. In the last, even one note's strip covers the first
    // line's whole height, so nothing is gained by showing fewer.
    const std::pair<std::vector<Band>, StripFit> cases[] = {
        {{}, {0, 0}},
        {{{10, 30}}, {1, 30}},
        {{{10, 30}, {100, 120}, {200, 220}}, {3, 70}},
        {{{10, 30}, {100, 120}, {440, 460}}, {2, 60}},
        {{{10, 30}, {440, 460}, {440, 460}}, {1, 60}},
        {{{10, 30}, {380, 490}}, {1, 30}},
        {{{470, 490}, {470, 490}}, {2, 50}},
    };
    for (const auto& [lines, fit] : cases)
        EXPECT_THAT(fit_footnote_strip(lines, heights, {.view_bottom = 500, .max_height = 100}),
                    FieldsAre(fit.count, fit.height));
}

TEST(FootnoteStrip, ColumnsAreBalancedAndEarlierOnesEndEarly)
{
    using Heights = std::vector<double>;
    EXPECT_THAT(balance_columns(Heights{1, 1, 1, 1}, 2), ElementsAre(0, 2));
    EXPECT_THAT(balance_columns(Heights{3, 1, 1, 1}, 2), ElementsAre(0, 1));
    // Both splits have a tallest column of 2, and the tie goes to the earlier start.
    EXPECT_THAT(balance_columns(Heights{1, 1, 1}, 2), ElementsAre(0, 1));
    EXPECT_THAT(balance_columns(Heights{1, 1, 1, 5, 2, 2}, 3), ElementsAre(0, 3, 4));
    // There are never more columns than items, so five asked for become two.
    EXPECT_THAT(balance_columns(Heights{1, 9}, 5), ElementsAre(0, 1));
    EXPECT_THAT(balance_columns(Heights{1}, 0), ElementsAre());
}

/// The shortest that the tallest of `columns` columns of the items in order can be, every column holding one
/// or more, tried every way.
double shortest_tallest(std::span<const double> heights, std::size_t columns)
{
    if (columns == 1)
        return std::accumulate(heights.begin(), heights.end(), 0.0);
    double best = std::numeric_limits<double>::max();
    double first = 0;
    // The bound leaves an item for each column still to come. For {3, 1, 1} in two columns, ending
    // the first after one item gives max(3, 2) = 3 and after two max(4, 1) = 4, so the answer is
    // 3.
    for (std::size_t end = 1; end + columns - 1 <= heights.size(); ++end) {
        first += heights[end - 1];
        best = std::min(best, std::max(first, shortest_tallest(heights.subspan(end), columns - 1)));
    }
    return best;
}

// Seeded notes of a few heights, among them ties, and a last note of each count as tall as its own lines:
// the columns of every count at once begin in order, one or more notes each, and their tallest is as short as
// any way of setting that count tried alone.
TEST(FootnoteStrip, ColumnsOfEveryCountAreAsShortAsTheCountAloneCanBe)
{
    std::mt19937 random(3);
    for (int step = 0; step < 200; ++step) {
        const std::size_t items = random() % 12;
        std::vector<double> between;
        std::vector<double> last;
        for (std::size_t item = 0; item < items; ++item) {
            between.push_back(static_cast<double>(2 + random() % 6));
            // The product is zero at least half the time, so many last heights are 1, and none
            // exceeds 8. All heights here are whole numbers, which lets the sums below be compared
            // exactly.
            last.push_back(static_cast<double>(1 + random() % 2 * (random() % 8)));
        }
        const std::size_t columns = random() % 5;
        const std::vector<std::vector<std::size_t>> every =
            balance_columns_of_every_count(between, last, columns);
        ASSERT_EQ(every.size(), items + 1);
        for (std::size_t count = 0; count <= items; ++count) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", count " << count);
            std::vector<double> heights(between.begin(),
                                        between.begin() + static_cast<std::ptrdiff_t>(count));
            // Only the final note of a count takes its height from last; the same note counts with
            // its between height once another follows it.
            if (count > 0)
                heights.back() = last[count - 1];
            const std::vector<std::size_t>& starts = every[count];
            ASSERT_EQ(starts.size(), std::min(columns, count));
            if (starts.empty())
                continue;
            EXPECT_EQ(starts.front(), 0u);
            double tallest = 0;
            for (std::size_t column = 0; column < starts.size(); ++column) {
                const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : count;
                // Rules out empty columns and starts out of order, and stops the test before a
                // reversed range could reach accumulate.
                ASSERT_LT(starts[column], end);
                tallest = std::max(
                    tallest, std::accumulate(heights.begin() + static_cast<std::ptrdiff_t>(starts[column]),
                                             heights.begin() + static_cast<std::ptrdiff_t>(end), 0.0));
            }
            EXPECT_EQ(tallest, shortest_tallest(heights, starts.size()));
        }
    }
}

/// The first item of each column as the rule reads: a table of the best setting of the first items in each
/// number of columns, each column's start tried from the first, a later start taken only where it sets the
/// tallest column strictly shorter.
std::vector<std::size_t> balanced_by_the_rule(std::span<const double> heights, std::size_t columns)
{
    const std::size_t items = heights.size();
    const std::size_t most = std::min(columns, items);
    if (most == 0)
        return {};
    std::vector<double> sums(items + 1);
    std::partial_sum(heights.begin(), heights.end(), sums.begin() + 1);
    constexpr double kNone = std::numeric_limits<double>::max();
    // best[column][end] is the least tallest height of the first end items in column + 1 columns,
    // and split holds where the last of those columns starts.
    std::vector best(most, std::vector<double>(items + 1, kNone));
    std::vector split(most, std::vector<std::size_t>(items + 1));
    for (std::size_t end = 1; end <= items; ++end)
        best[0][end] = sums[end];
    for (std::size_t column = 1; column < most; ++column)
        for (std::size_t end = column + 1; end <= items; ++end)
            for (std::size_t start = column; start < end; ++start)
                if (const double tallest = std::max(best[column - 1][start], sums[end] - sums[start]);
                    tallest < best[column][end]) {
                    best[column][end] = tallest;
                    split[column][end] = start;
                }
    std::vector<std::size_t> starts(most);
    // Walks back from the last column, each start becoming the end of the column before. For {1,
    // 1, 1, 5, 2, 2} in three columns, split gives 4 for all six items, then 3 for the first four,
    // and the first start stays 0.
    for (std::size_t column = most - 1, end = items; column > 0; --column)
        starts[column] = end = split[column][end];
    return starts;
}

// Notes of heights that tie often, among them empty ones and heights that sum with rounding, in up to six
// columns: every count begins its columns where the rule does, ties and all.
TEST(FootnoteStrip, ColumnsOfEveryCountBeginWhereTheRuleBeginsThem)
{
    std::mt19937 random(11);
    constexpr std::array kHeights{0.0, 1.0, 2.0, 2.0, 3.0, 17.25, 0.1, 0.2, 0.3, 21.6};
    for (int step = 0; step < 400; ++step) {
        const std::size_t items = random() % 60;
        std::vector<double> between;
        std::vector<double> last;
        for (std::size_t item = 0; item < items; ++item) {
            const bool any = random() % 4 == 0;
            between.push_back(any ? std::uniform_real_distribution(0.0, 40.0)(random)
                                  : kHeights[random() % kHeights.size()]);
            // A third of the draws repeat the between height, so that replacing the final height
            // often changes nothing.
            last.push_back(random() % 3 == 0 ? between.back() : kHeights[random() % kHeights.size()]);
        }
        const std::size_t columns = random() % 7;
        const std::vector<std::vector<std::size_t>> every =
            balance_columns_of_every_count(between, last, columns);
        ASSERT_EQ(every.size(), items + 1);
        for (std::size_t count = 0; count <= items; ++count) {
            std::vector<double> heights(between.begin(),
                                        between.begin() + static_cast<std::ptrdiff_t>(count));
            if (count > 0)
                heights.back() = last[count - 1];
            // Compares whole lists of starts, so a different choice among equally tall settings
            // fails too; no columns or no notes must give an empty list.
            ASSERT_EQ(every[count], balanced_by_the_rule(heights, columns))
                << "step " << step << ", count " << count << ", columns " << columns;
        }
    }
}

}  // namespace
}  // namespace quorvel

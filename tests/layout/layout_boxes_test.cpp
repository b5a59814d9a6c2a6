#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "found_as_walked.h"
#include "layout/boxes_level_with.h"
#include "layout/layout_result.h"

namespace quorvel {
namespace {

/// Boxes one below the other, numbered from `first`, each 10 high and as wide and far across as its number.
std::vector<LayoutBox> stacked(NodeId first, std::size_t count, double top)
{
    std::vector<LayoutBox> boxes;
    for (std::size_t index = 0; index < count; ++index) {
        const auto node = static_cast<NodeId>(first + index);
        boxes.push_back({node, static_cast<double>(node), top + 10 * static_cast<double>(index),
                         static_cast<double>(node), 10});
    }
    return boxes;
}

/// A stretch of `count` boxes, in a run that spans 5 from 20 where `spans`, though they were written with
/// widths of their own, as kept rows are.
struct Spanning {
    std::size_t count;
    bool spans;
};

TEST(LayoutBoxes, ReadTheBoxesOfASpanningRunWithItsPlaceAcrossWhicheverWayTheyAreRead)
{
    // Boxes outside runs, a spanning run at the start, one at the end, one of one box, and a run that
    // does not span between them.
    const std::vector<std::vector<Spanning>> layouts = {
        {{3, false}, {4, true}, {2, false}},
        {{4, true}, {3, false}, {1, true}, {0, false}, {5, true}},
        {{2, false}, {6, false}, {2, false}, {3, true}},
        {{0, false}},
    };
    for (const std::vector<Spanning>& pieces : layouts) {
        LayoutBoxes boxes;
        std::vector<LayoutBox> whole;
        std::vector<bool> in_run;
        double top = 0;
        for (const Spanning& piece : pieces) {
            const auto first = static_cast<std::uint32_t>(boxes.size());
            for (const LayoutBox& box : stacked(first + 1, piece.count, top)) {
                boxes.push_back(box);
                whole.push_back(piece.spans ? LayoutBox{box.node, 20, box.y, 5, box.h} : box);
                in_run.push_back(piece.spans || piece.count % 2 == 1);
            }
            top += 10 * static_cast<double>(piece.count);
            if (piece.spans || piece.count % 2 == 1)
                boxes.add_run({.first = first,
                               .end = static_cast<std::uint32_t>(boxes.size()),
                               .spans = piece.spans,
                               .across = {20, 5}});
        }
        const std::size_t layout = static_cast<std::size_t>(&pieces - layouts.data());
        ASSERT_EQ(boxes.size(), whole.size()) << layout;
        EXPECT_TRUE(std::ranges::equal(boxes, whole)) << layout;
        for (std::size_t index = 0; index < whole.size(); ++index) {
            EXPECT_EQ(boxes[index], whole[index]) << layout << " " << index;
            EXPECT_EQ(*(boxes.begin() + static_cast<std::ptrdiff_t>(index)), whole[index]) << layout;
            EXPECT_EQ(*(boxes.end() - static_cast<std::ptrdiff_t>(whole.size() - index)), whole[index])
                << layout;
            const auto found = std::ranges::lower_bound(boxes, whole[index].y, {}, &LayoutBox::y);
            EXPECT_EQ(found->w, whole[index].w) << layout << " " << index;
            // Read in place, the boxes up to the next in a run are whole.
            const std::span<const LayoutBoxes::Kept> kept = boxes.whole(index, whole.size());
            const std::size_t kept_end = index + kept.size();
            EXPECT_TRUE(std::ranges::equal(kept | std::views::transform(&LayoutBoxes::Kept::box),
                                           std::span(whole).subspan(index, kept.size())))
                << layout;
            EXPECT_TRUE(kept_end == whole.size() || in_run[kept_end]) << layout << " " << index;
            EXPECT_TRUE(std::ranges::none_of(std::views::iota(index, kept_end),
                                             [&](std::size_t each) { return in_run[each]; }))
                << layout << " " << index;
        }
        std::vector<LayoutBox> backwards;
        for (auto at = boxes.end(); at != boxes.begin();)
            backwards.push_back(*--at);
        EXPECT_TRUE(std::ranges::equal(backwards | std::views::reverse, whole)) << layout;
    }
}

TEST(LayoutBoxes, ReadRowsFromWhatTheyWerePlacedFromHoweverTheyWereWrittenAndKeepThemAsReadWhenCutShort)
{
    const std::vector<double> heights = {3, 4.5, 6, 2, 7};
    const RowSource rows{
        .nodes = std::make_shared<const std::vector<NodeId>>(std::vector<NodeId>{11, 12, 13, 14, 15}),
        .tops = std::make_shared<const RowTops>(heights)};
    std::vector<LayoutBox> expected = stacked(1, 2, 80);
    double y = 100;
    for (std::size_t row = 0; row < heights.size(); ++row) {
        expected.push_back({(*rows.nodes)[row], 20, y, 5, heights[row]});
        y += heights[row];
    }
    // A box after them back up the page, as the first of a column is, widens the reach of none of them.
    expected.push_back({30, 0, 0, 50, 8});
    LayoutBoxes boxes;
    for (const LayoutBox& box : stacked(1, 2, 80))
        boxes.push_back(box);
    for (std::size_t row = 0; row < heights.size(); ++row)
        boxes.push_back({.node = 99, .y = 100});
    boxes.add_run({.first = 2, .end = 7, .spans = true, .across = {20, 5}, .top = 100}, rows);
    boxes.push_back(expected.back());
    EXPECT_TRUE(std::ranges::equal(boxes, expected));
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(boxes[index], expected[index]) << index;
        EXPECT_EQ(boxes.node(index), expected[index].node) << index;
        const double middle = expected[index].y + expected[index].h / 2;
        EXPECT_EQ(boxes.next_that_may_reach(0, boxes.size(), middle, middle), 0u) << index;
    }
    EXPECT_EQ(boxes.next_that_may_reach(0, boxes.size(), 400, 600), boxes.size());
    // A box is found by its node as read, never by the one written under a row.
    for (const NodeId node : {1, 2, 11, 13, 15, 30, 99, 16})
        EXPECT_EQ(boxes.find(node), std::ranges::find(boxes, node, &LayoutBox::node)) << node;
    // And the last of a node from a box on: a row by its name, not past its box, never the one under it.
    struct Last {
        NodeId node;
        std::size_t first;
        std::size_t found;
    };
    for (const auto& [node, first, found] :
         {Last{13, 0, 4}, Last{13, 5, 8}, Last{2, 0, 1}, Last{99, 0, 8}, Last{30, 3, 7}})
        EXPECT_EQ(boxes.find_last(node, first), found) << node << " from " << first;
    boxes.truncate(5);
    EXPECT_TRUE(boxes.runs().empty());
    EXPECT_TRUE(std::ranges::equal(boxes, std::span(expected).first(5)));
}

TEST(LayoutBoxes, FindARowByHalvingWhereTheIdsOfTheRowsRiseAndByReadingThemWhereTheyDoNot)
{
    for (const auto& [ids, ascending] : {std::pair{std::vector<NodeId>{11, 12, 13, 14, 15}, true},
                                         std::pair{std::vector<NodeId>{13, 11, 15, 12, 14}, false}}) {
        const RowSource rows{.nodes = std::make_shared<const std::vector<NodeId>>(ids),
                             .tops = std::make_shared<const RowTops>(std::vector<double>(ids.size(), 4)),
                             .ascending = ascending};
        LayoutBoxes boxes;
        for (const LayoutBox& box : stacked(1, 2, 80))
            boxes.push_back(box);
        for (std::size_t row = 0; row < ids.size(); ++row)
            boxes.push_back({.node = 99, .y = 100});
        boxes.add_run({.first = 2, .end = 7, .spans = true, .across = {20, 5}, .top = 100}, rows);
        boxes.push_back({30, 0, 0, 50, 8});
        for (const NodeId node : {1, 2, 10, 11, 12, 13, 14, 15, 16, 30, 99})
            EXPECT_EQ(boxes.find(node), std::ranges::find(boxes, node, &LayoutBox::node))
                << node << (ascending ? " ascending" : "");
    }
}

TEST(LayoutBoxes, KeepTheRunsOfWhatIsLeftWhenCutShort)
{
    LayoutBoxes boxes;
    for (const LayoutBox& box : stacked(1, 6, 0))
        boxes.push_back(box);
    boxes.add_run({.first = 1, .end = 3, .spans = true, .across = {20, 5}});
    boxes.add_run({.first = 3, .end = 6, .spans = true, .across = {30, 6}});
    boxes.truncate(4);
    ASSERT_EQ(boxes.runs().size(), 1u);
    EXPECT_EQ(boxes.back(), (LayoutBox{4, 4, 30, 4, 10}));
    EXPECT_EQ(boxes[2], (LayoutBox{3, 20, 20, 5, 10}));
}

TEST(LayoutBoxes, TakeTheBoxesOfAnotherLayoutsRunOverToFollowTheirOwn)
{
    // The earlier layout: two boxes, then a run of four rows; the new one has one box or three before them.
    for (const std::size_t before : {1u, 2u, 3u}) {
        LayoutBoxes earlier;
        for (const LayoutBox& box : stacked(1, 6, 0))
            earlier.push_back(box);
        const BoxRun run{.first = 2, .end = 6, .spans = true, .across = {20, 5}};
        earlier.add_run(run);
        LayoutBoxes boxes;
        for (const LayoutBox& box : stacked(100, before, 0))
            boxes.push_back(box);
        boxes.take_over(std::move(earlier), run, 2);
        EXPECT_TRUE(earlier.empty());
        ASSERT_EQ(boxes.size(), before + 4);
        boxes.set(before + 2, {9, 0, 45, 0, 10});
        boxes.set(before + 3, {10, 0, 55, 0, 10});
        boxes.add_run({.first = static_cast<std::uint32_t>(before),
                       .end = static_cast<std::uint32_t>(before + 4),
                       .spans = true,
                       .across = {7, 8}});
        std::vector<LayoutBox> expected = stacked(100, before, 0);
        expected.insert(expected.end(),
                        {{3, 7, 20, 8, 10}, {4, 7, 30, 8, 10}, {9, 7, 45, 8, 10}, {10, 7, 55, 8, 10}});
        EXPECT_TRUE(std::ranges::equal(boxes, expected)) << before;
        LayoutBoxes written;
        for (const LayoutBox& box : expected)
            written.push_back(box);
        EXPECT_EQ(boxes, written) << before;
    }
}

TEST(LayoutBoxes, TakeAStampedRunOfTheirLayoutBeforeOverOnlyWhereItLiesAsAskedAndNothingWasWrittenOverIt)
{
    const std::vector<LayoutBox> all = stacked(1, 10, 0);
    const BoxRun seven{.first = 2, .end = 6, .stamp = 7, .across = {.x = 0, .w = 100}, .top = all[2].y};
    const BoxRun eight{.first = 7, .end = 10, .stamp = 8, .across = {.x = 0, .w = 100}, .top = all[7].y};
    // Before: two boxes, the run stamped 7 of four, a box, and the run stamped 8 of three.
    const auto from_top = [&](const BoxRun& run) {
        std::vector<LayoutBox> boxes(all.begin() + run.first, all.begin() + run.end);
        for (LayoutBox& box : boxes)
            box.y -= run.top;
        return boxes;
    };
    const auto before = [&] {
        LayoutBoxes boxes;
        boxes.append(std::span(all).first(2));
        boxes.append_from_top(from_top(seven), seven.top);
        boxes.add_run(seven);
        boxes.append(std::span(all).subspan(6, 1));
        boxes.append_from_top(from_top(eight), eight.top);
        boxes.add_run(eight);
        return boxes;
    };
    const auto with = [](BoxRun run, auto change) {
        change(run);
        return run;
    };
    struct Case {
        const char* name;
        std::size_t written;  ///< Boxes of the layout before written again first, one more if `over`.
        bool over;            ///< Whether one box too many was written, and then cut off.
        BoxRun asked;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"the first run where it begins", 2, false, seven, true},
        {"the second run where it begins", 7, false, eight, true},
        {"the second run where the first begins", 2, false, with(eight, [](BoxRun& r) { r.first = 2; }),
         false},
        {"a box written over it and cut off", 2, true, seven, false},
        {"before it begins", 1, false, with(seven, [](BoxRun& r) { r.first = 1; }), false},
        {"past where it begins", 3, false, with(seven, [](BoxRun& r) { r.first = 3; }), false},
        {"another stamp", 2, false, with(seven, [](BoxRun& r) { r.stamp = 9; }), false},
        {"from another top", 2, false, with(seven, [](BoxRun& r) { r.top += 1; }), false},
        {"in another column", 2, false, with(seven, [](BoxRun& r) { r.across.x = 5; }), false},
        {"longer", 2, false, with(seven, [](BoxRun& r) { r.end = 7; }), false},
    };
    for (const Case& each : cases) {
        LayoutBoxes boxes = before();
        boxes.begin_again();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(boxes.runs().empty());
        for (std::size_t index = 0; index < each.written + (each.over ? 1 : 0); ++index)
            boxes.push_back(all[index]);
        boxes.truncate(each.written);
        const bool taken = boxes.take_over_run(each.asked);
        ASSERT_EQ(taken, each.taken) << each.name;
        if (!taken)
            continue;
        const BoxRun& run = each.asked;
        ASSERT_EQ(boxes.size(), run.end) << each.name;
        ASSERT_EQ(boxes.runs().size(), 1u) << each.name;
        EXPECT_EQ(boxes.runs().front().stamp, run.stamp) << each.name;
        EXPECT_TRUE(std::ranges::equal(boxes, std::span(all).first(run.end))) << each.name;
        // The boxes taken over are found level with their rows as those written are.
        const double middle = all[run.end - 1].y + 5;
        EXPECT_LE(boxes.next_that_may_reach(run.first, run.end, middle, middle), run.end - 1) << each.name;
        // Past the boxes of the layout before, the rest is let go of.
        boxes.settle();
        EXPECT_EQ(boxes.size(), run.end);
        EXPECT_EQ(boxes.runs().size(), 1u);
        EXPECT_FALSE(boxes.take_over_run(eight)) << each.name;
    }
}

TEST(LayoutBoxes, TakeASteppedPartOverWhereMoreRunsNowComeBeforeItThanWhenItWasKept)
{
    // Blocks laid out whole above a part kept, which a later layout steps over in runs of two: as many boxes
    // before the part as there were, or fewer, where those blocks were laid out in more boxes than a run
    // keeps of them.
    for (const std::size_t whole : {std::size_t{4}, std::size_t{6}}) {
        const std::string name = std::to_string(whole) + " boxes laid out whole";
        const std::vector<LayoutBox> all = stacked(1, whole + 20, 0);
        const auto add_runs = [](LayoutBoxes& boxes, std::span<const LayoutBox> stepped,
                                 std::uint64_t stamp) {
            for (std::size_t first = 0; first < stepped.size(); first += 2, ++stamp) {
                const auto at = static_cast<std::uint32_t>(boxes.size());
                const double top = stepped[first].y;
                std::vector<LayoutBox> from_top(stepped.begin() + static_cast<std::ptrdiff_t>(first),
                                                stepped.begin() + static_cast<std::ptrdiff_t>(first + 2));
                for (LayoutBox& box : from_top)
                    box.y -= top;
                boxes.append_from_top(from_top, top);
                boxes.add_run({.first = at, .end = at + 2, .stamp = stamp, .top = top});
            }
        };
        LayoutBoxes boxes;
        boxes.append(std::span(all).first(whole));
        add_runs(boxes, std::span(all).subspan(whole), 10);
        SteppedBoxes part{.first = static_cast<std::uint32_t>(whole),
                          .end = static_cast<std::uint32_t>(whole + 20),
                          .first_run = 0,
                          .runs = 10,
                          .layout = boxes.layout()};
        boxes.begin_again();
        // The blocks above, stepped over now in two runs of two boxes, which are written over the records of
        // the part's first runs.
        std::vector<LayoutBox> expected = stacked(100, 4, 0);
        add_runs(boxes, expected, 50);
        ASSERT_EQ(boxes.runs().size(), 2u) << name;
        EXPECT_TRUE(boxes.bring_stepped_runs(part)) << name;
        ASSERT_TRUE(boxes.take_over_stepped(part)) << name;
        expected.insert(expected.end(), all.begin() + static_cast<std::ptrdiff_t>(whole), all.end());
        EXPECT_TRUE(std::ranges::equal(boxes, expected)) << name;
        ASSERT_EQ(boxes.runs().size(), 12u) << name;
        EXPECT_EQ(boxes.runs()[2].stamp, 10u) << name;
        EXPECT_EQ(boxes.runs().back().stamp, 19u) << name;
        EXPECT_EQ(part.first, 4u) << name;
        EXPECT_EQ(part.first_run, 2u) << name;
        // Each box is found where it now lies, and level with its rows.
        for (std::size_t index = 0; index < expected.size(); ++index) {
            EXPECT_EQ(boxes.find(expected[index].node).index(), index) << name;
            const double middle = expected[index].y + 5;
            EXPECT_LE(boxes.next_that_may_reach(0, boxes.size(), middle, middle), index) << name;
        }
        boxes.settle();
        EXPECT_TRUE(std::ranges::equal(boxes, expected)) << name;
        // Kept again as this layout holds it, it is taken over where it now lies.
        boxes.begin_again();
        add_runs(boxes, std::span(expected).first(4), 50);
        EXPECT_TRUE(boxes.bring_stepped_runs(part)) << name;
        ASSERT_TRUE(boxes.take_over_stepped(part)) << name;
        EXPECT_TRUE(std::ranges::equal(boxes, expected)) << name;
    }
}

TEST(LayoutBoxes, TakeASteppedPartOverWithTheRowsOfATableAmongItsRunsAsTheyRead)
{
    // A part whose runs of blocks stepped over lie about a run of a table's rows, read from their running
    // sum and not as written: taken over, the rows still read so, and are listed among the runs that span.
    const std::vector<double> heights = {3, 4.5, 6, 2, 7};
    const RowSource rows{
        .nodes = std::make_shared<const std::vector<NodeId>>(std::vector<NodeId>{11, 12, 13, 14, 15}),
        .tops = std::make_shared<const RowTops>(heights)};
    const auto add_stepped = [](LayoutBoxes& boxes, NodeId first, double top, std::uint64_t stamp) {
        const auto at = static_cast<std::uint32_t>(boxes.size());
        boxes.append_from_top(stacked(first, 2, 0), top);
        boxes.add_run({.first = at, .end = at + 2, .stamp = stamp, .top = top});
    };
    LayoutBoxes boxes;
    boxes.append(stacked(1, 2, 0));
    add_stepped(boxes, 3, 20, 7);
    for (std::size_t row = 0; row < heights.size(); ++row)
        boxes.push_back({.node = 99, .y = 100});
    boxes.add_run({.first = 4, .end = 9, .stamp = 8, .spans = true, .across = {20, 5}, .top = 40}, rows);
    add_stepped(boxes, 20, 62.5, 9);
    const std::vector<LayoutBox> expected(boxes.begin(), boxes.end());
    ASSERT_EQ(expected[5], (LayoutBox{12, 20, 43, 5, 4.5}));
    SteppedBoxes part{.first = 2, .end = 11, .first_run = 0, .runs = 3, .layout = boxes.layout()};
    boxes.begin_again();
    boxes.append(stacked(1, 2, 0));
    ASSERT_TRUE(boxes.take_over_stepped(part));
    EXPECT_TRUE(std::ranges::equal(boxes, expected));
    expect_found_as_walked(boxes, 30, "a part taken over about a table's rows");
    boxes.settle();
    EXPECT_TRUE(std::ranges::equal(boxes, expected));
    EXPECT_EQ(boxes.row_at(45).row, 1u);
}

/// The first box in order that reaches into the rows and is of an odd node, read box by box.
std::optional<LayoutBox> first_level_with(const LayoutBoxes& boxes, double top, double bottom)
{
    for (const LayoutBox& box : boxes)
        if (box.y <= bottom && top <= box.y + box.h && box.node % 2 == 1)
            return box;
    return std::nullopt;
}

TEST(LayoutBoxes, AreFoundManyAtOnceWhereTheIdsOfTheirStretchesGoBackDown)
{
    // Blocks moved up a long page, as a cut and a paste move them: each stretch of boxes holds ids below
    // those of the stretch before it, and some of a stretch's ids are also those of one before.
    LayoutBoxes boxes;
    for (NodeId stretch = 0; stretch < 6; ++stretch)
        for (NodeId box = 0; box < 300; ++box)
            boxes.push_back(
                {(5 - stretch) * 250 + box + 1, 0, static_cast<double>(stretch * 300 + box), 100, 1});
    expect_found_as_walked(boxes, 1'600, "ids going back down");
}

TEST(LayoutBoxes, AreFoundFromHintsWhereALayoutWritesAnewTheStartOfAStretchAndTakesOverTheRest)
{
    // A layout whose ids rise through every stretch, two boxes to a node, is looked through from hints; the
    // next writes its first boxes anew, one of them of a node that boxes taken over after it are also of,
    // and takes the rest over where they lay. The stretch they share no longer rises, whatever it did before.
    LayoutBoxes boxes;
    for (NodeId box = 0; box < 768; ++box)
        boxes.push_back({box / 2 + 1, 0, static_cast<double>(box), 100, 1});
    expect_found_as_walked(boxes, 769, "rising");
    const std::uint64_t before = boxes.layout();
    boxes.begin_again();
    for (NodeId box = 0; box < 10; ++box)
        boxes.push_back({box == 0 ? 101 : box / 2 + 1, 0, static_cast<double>(box), 100, 1});
    ASSERT_TRUE(boxes.take_over_in_place(before, 758));
    expect_found_as_walked(boxes, 769, "written anew at the start");
}

TEST(LayoutBoxes, AreFoundLevelWithRowsAsAWalkOverEveryBoxFindsThemThoughFewAreRead)
{
    // A flow of many blocks, each box after those inside it and a column's going back up the page; then
    // some written anew far from where they were, some cut off and written again, and a table's rows.
    std::mt19937 random(7);
    LayoutResult layout;
    LayoutBoxes& boxes = layout.boxes;
    double y = 0;
    for (NodeId node = 1; node <= 3000; ++node) {
        const double h = static_cast<double>(random() % 40);
        const bool column_back_up = node % 700 == 0;
        boxes.push_back({node, 0, column_back_up ? y / 3 : y, 100, h});
        y += h / 2;
    }
    const auto check = [&](const char* after) {
        for (int query = 0; query < 400; ++query) {
            const double top = static_cast<double>(random() % static_cast<unsigned>(y + 200)) - 100;
            const double bottom = top + static_cast<double>(random() % 30);
            const auto found = find_box_level_with(layout, top, bottom,
                                                   [](const LayoutBox& box) { return box.node % 2 == 1; });
            ASSERT_EQ(found, first_level_with(boxes, top, bottom)) << after << " " << top << ".." << bottom;
            const auto node = static_cast<NodeId>(random() % 10'000);
            ASSERT_EQ(boxes.find(node), std::ranges::find(boxes, node, &LayoutBox::node))
                << after << " " << node;
            // The last box of a node from a box on, of one that may be there and of one that is.
            const std::size_t first = random() % (boxes.size() + 1);
            for (const NodeId sought : {node, boxes.node(random() % boxes.size())}) {
                std::size_t last = boxes.size();
                for (std::size_t index = boxes.size(); index > first && last == boxes.size(); --index)
                    if (boxes.node(index - 1) == sought)
                        last = index - 1;
                ASSERT_EQ(boxes.find_last(sought, first), last)
                    << after << " " << sought << " from " << first;
            }
        }
    };
    check("written");
    for (std::size_t index = 5; index < boxes.size(); index += 397)
        boxes.set(index, {static_cast<NodeId>(2 * index + 1), 0, y - static_cast<double>(index), 100, 12});
    check("written anew");
    boxes.truncate(1000);
    for (NodeId node = 5001; node <= 5300; ++node)
        boxes.push_back({node, 0, static_cast<double>(node % 17) * 30, 100, 8});
    check("cut off and written again");
    const auto first = static_cast<std::uint32_t>(boxes.size());
    for (const LayoutBox& row : stacked(9001, 600, y))
        boxes.push_back(row);
    boxes.add_run({.first = first, .end = first + 600, .spans = true, .across = {5, 50}});
    y += 6000;
    check("with the rows of a table");
    LayoutBoxes earlier = boxes;
    boxes = {};
    for (const LayoutBox& box : stacked(7001, 300, 0))
        boxes.push_back(box);
    boxes.take_over(std::move(earlier), {.first = first, .end = first + 600, .spans = true}, 600);
    check("with rows taken over");
    // Fewer boxes before the rows now, and the rows from the 250th on moved down by a row that grew.
    earlier = boxes;
    boxes = {};
    for (const LayoutBox& box : stacked(7001, 40, 0))
        boxes.push_back(box);
    boxes.take_over(std::move(earlier), {.first = 300, .end = 900, .spans = true}, 250);
    const std::vector<LayoutBox> rows = stacked(9001, 600, y - 6000);
    boxes.set_rows(40 + 250, rows.size() - 250, [&](std::size_t row) {
        LayoutBox moved = rows[250 + row];
        moved.y += 45;
        return moved;
    });
    y += 45;
    check("with some rows taken over and the rest moved");
}

/// A layout's boxes as a plain list beside `LayoutBoxes` taken through the steps a layout takes: boxes
/// written outside runs, runs of blocks stepped over, a layout written again in the room of the one before
/// that takes its runs over where they lie or moved, a cut, and a piece moved where it stands.
class BoxesAndTheirModel {
public:
    explicit BoxesAndTheirModel(std::uint32_t seed) : random_(seed) {}

    /// Lays out a flow of pieces afresh.
    void lay_out_afresh()
    {
        pieces_.clear();
        boxes_.clear();
        double y = 0;
        for (int piece = 0; piece < 40; ++piece) {
            Piece made{.run = random_() % 3 != 0, .top = y};
            const std::size_t count = 1 + random_() % (made.run ? 90 : 4);
            double at = 0;
            for (std::size_t box = 0; box < count; ++box) {
                // Offsets of no few bits, as measured text gives them; a height is kept in a float.
                const double advance = 10 + static_cast<double>(random_() % 1'000) / 37.0;
                made.from_top.push_back({next_node_++, 3, at + 1.25, 500, static_cast<float>(advance - 2.5)});
                at += advance;
            }
            y += at;
            write(made);
            pieces_.push_back(std::move(made));
        }
    }

    /// Lays the flow out again in the room of the layout before, after an edit in one of its pieces moved
    /// all those below it by `dy` or gave it another number of boxes.
    void lay_out_again()
    {
        const std::size_t edited = random_() % pieces_.size();
        const double dy = random_() % 2 == 0 ? 0 : static_cast<double>(random_() % 400) / 7.0 - 20;
        const bool recount = random_() % 4 == 0;
        boxes_.begin_again();
        for (std::size_t number = 0; number < pieces_.size(); ++number) {
            Piece& piece = pieces_[number];
            if (number == edited && recount)
                piece.from_top.push_back({next_node_++, 3, piece.from_top.back().y + 20, 500, 5});
            if (number > edited)
                piece.top += dy;
            if (piece.run && number != edited && random_() % 8 != 0) {
                const BoxRun placed = run_of(piece);
                if (placed.top == boxes_top(piece) && boxes_.take_over_run(placed)) {
                    ++taken_;
                    continue;
                }
                if (take_over_moved_run(placed)) {
                    ++moved_;
                    continue;
                }
            }
            write(piece);
        }
        boxes_.settle();
    }

    /// Cuts the boxes short, as a layout that stops before the end of a flow does.
    void cut()
    {
        const std::size_t count = random_() % (boxes_.size() + 1);
        boxes_.truncate(count);
        std::size_t left = count;
        std::erase_if(pieces_, [&](Piece& piece) {
            if (left == 0)
                return true;
            if (piece.from_top.size() > left) {
                // What is left of a run cut short is kept as it read, outside any run.
                for (LayoutBox& box : piece.from_top)
                    box.y = read_y(piece, box);
                piece.from_top.resize(left);
                piece.run = false;
                piece.top = 0;
            }
            left -= std::min(left, piece.from_top.size());
            return false;
        });
    }

    /// Adds a piece of a few outside boxes and a run laid out from 0, and moves it where it stands, as the
    /// pages' column sets a piece.
    void add_piece_moved()
    {
        const LayoutBoxes::Mark mark = boxes_.mark();
        const double top = static_cast<double>(random_() % 5'000);
        const std::size_t first_piece = pieces_.size();
        Piece outside{.run = false, .top = 0};
        outside.from_top.push_back({next_node_++, 0, 0, 100, 12.5});
        Piece run{.run = true, .top = 12.5};
        for (std::size_t box = 0; box < 5; ++box)
            run.from_top.push_back({next_node_++, 0, 7.75 * static_cast<double>(box), 100, 7});
        for (Piece* piece : {&outside, &run}) {
            write(*piece);
            pieces_.push_back(std::move(*piece));
        }
        boxes_.move_from(mark, [&](double y) { return y + top; });
        for (std::size_t number = first_piece; number < pieces_.size(); ++number) {
            Piece& piece = pieces_[number];
            for (LayoutBox& box : piece.from_top)
                box.y = read_y(piece, box) + top;
            piece.run = false;
            piece.top = 0;
        }
    }

    /// Checks every way of reading the boxes against the list.
    void expect_read_as_the_model(const std::string& what)
    {
        std::vector<LayoutBox> model;
        for (const Piece& piece : pieces_)
            for (LayoutBox box : piece.from_top) {
                box.y = read_y(piece, box);
                model.push_back(box);
            }
        ASSERT_EQ(boxes_.size(), model.size()) << what;
        EXPECT_TRUE(std::ranges::equal(boxes_, model)) << what;
        for (std::size_t index = 0; index < model.size(); index += 1 + random_() % 7) {
            ASSERT_EQ(boxes_[index], model[index]) << what << ", box " << index;
            EXPECT_EQ(*(boxes_.begin() + static_cast<std::ptrdiff_t>(index)), model[index]) << what;
            // Those read in place are read as they are.
            const std::span<const LayoutBoxes::Kept> whole = boxes_.whole(index, model.size());
            for (std::size_t each = 0; each < whole.size(); ++each)
                ASSERT_EQ(whole[each].box(), model[index + each]) << what << ", box " << index + each;
        }
        expect_found_as_walked(boxes_, next_node_, what);
        LayoutResult layout;
        layout.boxes = boxes_;
        const double height = model.empty() ? 0 : model.back().y + model.back().h;
        for (int look = 0; look < 20; ++look) {
            const double top = std::fmod(static_cast<double>(random_() % 100'000) / 3.0, height + 50) - 20;
            const double bottom = top + static_cast<double>(random_() % 40);
            const auto reaches = [&](const LayoutBox& box) {
                return box.y <= bottom && top <= box.y + box.h;
            };
            std::size_t visited = 0;
            std::size_t reaching = 0;
            boxes_.visit_near(top, bottom, [&](const LayoutBox& box) { visited += reaches(box) ? 1 : 0; });
            for (const LayoutBox& box : model)
                reaching += reaches(box) ? 1 : 0;
            EXPECT_EQ(visited, reaching) << what << ", rows from " << top;
            const auto first = std::ranges::find_if(model, reaches);
            const std::optional<LayoutBox> found =
                find_box_level_with(layout, top, bottom, [](const LayoutBox&) { return true; });
            EXPECT_EQ(found.has_value(), first != model.end()) << what << ", rows from " << top;
            if (found && first != model.end()) {
                EXPECT_EQ(*found, *first) << what << ", rows from " << top;
            }
        }
    }

    std::size_t taken() const { return taken_; }
    std::size_t moved() const { return moved_; }

private:
    /// Boxes of one kind that follow one another: a run's from its top, or those outside runs as they lie.
    struct Piece {
        bool run = false;
        double top = 0;
        std::vector<LayoutBox> from_top;
        std::uint64_t stamp = 0;
    };

    /// Where a box of a piece reads: a run's from its top, as stepping over the run places it.
    static double read_y(const Piece& piece, const LayoutBox& box)
    {
        return piece.run ? piece.top + box.y : box.y;
    }
    /// The top a run's boxes were last written from.
    double boxes_top(const Piece& piece) const { return written_top_.at(piece.stamp); }

    BoxRun run_of(const Piece& piece) const
    {
        const auto first = static_cast<std::uint32_t>(boxes_.size());
        return {.first = first,
                .end = first + static_cast<std::uint32_t>(piece.from_top.size()),
                .stamp = piece.stamp,
                .across = {.x = 0, .w = 600},
                .top = piece.top};
    }

    void write(Piece& piece)
    {
        if (!piece.run) {
            for (const LayoutBox& box : piece.from_top)
                boxes_.push_back(box);
            return;
        }
        piece.stamp = ++stamps_;
        written_top_[piece.stamp] = piece.top;
        const BoxRun run = run_of(piece);
        boxes_.append_from_top(piece.from_top, piece.top);
        boxes_.add_run(run);
    }

    bool take_over_moved_run(const BoxRun& placed)
    {
        Piece& piece = *std::ranges::find(pieces_, placed.stamp, &Piece::stamp);
        const std::uint64_t stamp = ++stamps_;
        if (!boxes_.take_over_moved_run(placed, stamp))
            return false;
        piece.stamp = stamp;
        written_top_[stamp] = piece.top;
        return true;
    }

    std::mt19937 random_;
    LayoutBoxes boxes_;
    std::vector<Piece> pieces_;
    std::map<std::uint64_t, double> written_top_;
    std::uint64_t stamps_ = 0;
    NodeId next_node_ = 1;
    std::size_t taken_ = 0;
    std::size_t moved_ = 0;
};

TEST(LayoutBoxes, ReadAsAPlainListThroughSeededLayoutsTakeOversCutsAndMoves)
{
    for (const std::uint32_t seed : {86u, 8'601u, 8'602u, 8'603u}) {
        BoxesAndTheirModel boxes(seed);
        std::mt19937 random(seed);
        boxes.lay_out_afresh();
        boxes.expect_read_as_the_model("afresh");
        for (int step = 0; step < 60; ++step) {
            const std::string what = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            switch (random() % 8) {
            case 0: boxes.cut(); break;
            case 1: boxes.add_piece_moved(); break;
            case 2: boxes.lay_out_afresh(); break;
            default: boxes.lay_out_again();
            }
            boxes.expect_read_as_the_model(what);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << what;
        }
        EXPECT_GT(boxes.taken(), 50u) << seed;
        EXPECT_GT(boxes.moved(), 50u) << seed;
    }
}

}  // namespace
}  // namespace quorvel

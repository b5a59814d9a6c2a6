/*
 * Checks how a list of visits, newest first, is folded into entries, linked into a trail and laid
 * out in lanes, and how visits are searched. The steps build on each other: collapse_page_runs
 * gives ranges of visits, and trail_nodes turns them into pairs of id and parent. history_lanes
 * takes pairs of that kind and assigns a lane to each row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/history_trails.h"

namespace quorvel {
namespace {

using enum VisitKind;
using testing::ElementsAre;

VisitRecord visit(VisitId id, const char* address, VisitKind kind, VisitId from)
{
    return {.id = id, .address = address, .from_visit = from, .kind = kind};
}

TEST(HistoryTrails, FoldOnlyJumpsAndReloadsWithinAPage)
{
    const auto rows = [](const VisitRecord& newer) {
        return collapse_page_runs({newer, visit(1, "a", Nav, 0)}).size();
    };
    EXPECT_EQ(rows(visit(2, "a#x", Link, 1)), 1u);
    EXPECT_EQ(rows(visit(2, "a", Reload, 1)), 1u);
    // Each case breaks one condition: a link to the very same address, another page, a new tab,
    // and a visit that came from 7 instead of the visit below it.
    for (const VisitRecord& apart : {visit(2, "a", Link, 1), visit(2, "b", Link, 1),
                                     visit(2, "a#x", NewTab, 1), visit(2, "a#x", Link, 7)})
        EXPECT_EQ(rows(apart), 2u) << apart.address << ' ' << visit_kind_name(apart.kind);
}

TEST(HistoryTrails, LinkAnEntryToTheRunThatItsOldestVisitCameFrom)
{
    const std::vector visits = {visit(5, "b", Link, 3), visit(4, "a#x", Link, 3), visit(3, "a", Link, 1)};
    const std::vector entries = collapse_page_runs(visits);
    // An entry is the index of its newest visit and a count, so {1, 2} covers visits 4 and 3.
    ASSERT_THAT(entries, ElementsAre(TrailEntry{0, 1}, TrailEntry{1, 2}));
    // A node takes the id of its entry's newest visit. Visit 5 came from 3, which is folded into
    // 4, so its parent becomes 4. Visit 3 came from 1, which is not in the list: Keep leaves 1,
    // Drop gives 0.
    EXPECT_THAT(trail_nodes(visits, entries, MissingParents::Keep),
                ElementsAre(TrailNode{5, 4}, TrailNode{4, 1}));
    EXPECT_THAT(trail_nodes(visits, entries, MissingParents::Drop),
                ElementsAre(TrailNode{5, 4}, TrailNode{4, 0}));
}

TEST(HistoryLanes, MergeAtACommonParentAndAreReused)
{
    // 9 and 8 both wait for 6, which joins lane 0 and frees lane 1 for 5. 5 names itself as parent
    // and so does not continue. 99 never comes, so lane 2 passes every later row.
    const std::vector rows = history_lanes({{9, 6}, {8, 6}, {7, 99}, {6, 4}, {5, 5}, {4, 0}});
    ASSERT_THAT(
        rows,
        ElementsAre(LaneRow{.lane = 0, .continues = true, .width = 1},
                    LaneRow{.lane = 1, .continues = true, .passing = {0}, .width = 2},
                    LaneRow{.lane = 2, .continues = true, .passing = {0, 1}, .width = 3},
                    LaneRow{.joins = true, .continues = true, .merging = {1}, .passing = {2}, .width = 3},
                    LaneRow{.lane = 1, .passing = {0, 2}, .width = 3},
                    LaneRow{.joins = true, .passing = {2}, .width = 3}));
    EXPECT_THAT(lanes_below(rows[3]), ElementsAre(0, 2));
    EXPECT_THAT(lanes_below(rows[5]), ElementsAre(2));
    // The width is that of the row, not of the whole graph: lane 1 ended with visit 2.
    EXPECT_EQ(history_lanes({{3, 1}, {2, 0}, {1, 0}}).back().width, 1);
}

TEST(HistoryFilter, SearchesTitleAndAddressInAnyCase)
{
    const VisitRecord page{.address = "HTTP://ABC", .title = "xdefx"};
    EXPECT_TRUE(visit_matches(page, "abc") && visit_matches(page, "DEF") && visit_matches({}, ""));
    // Address and title are searched separately; joined together they would contain "abcx".
    EXPECT_FALSE(visit_matches(page, "abcx"));
}

}  // namespace
}  // namespace quorvel

/*
 * Turns a visit log, newest first, into the rows of a lane graph. Visits are folded into entries,
 * entries become nodes with a parent id, and history_lanes walks the nodes while one list of
 * awaited parents carries the open lanes from row to row. A child opens a lane and its parent's
 * row ends it, so parents must come after their children. Entries hold indexes, so
 * collapse_page_runs and trail_nodes need the same visits.
 */
#include "store/history_trails.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {

namespace {

/// What a free lane waits for.
constexpr VisitId kNoVisit = 0;

/// Whether `newer` came from `older` without leaving its page.
bool stays_on_page(const VisitRecord& newer, const VisitRecord& older)
{
    // A jump to the very same address starts a new entry, while one from page#a to page#b is
    // folded.
    const bool jumped =
        (newer.kind == VisitKind::Nav || newer.kind == VisitKind::Link) && newer.address != older.address;
    // Without the test against kNoVisit, a visit with no origin would match a record whose id is
    // 0.
    return (jumped || newer.kind == VisitKind::Reload) && newer.from_visit != kNoVisit &&
           newer.from_visit == older.id && trail_page_of(newer.address) == trail_page_of(older.address);
}

/// Sorts the occupied lanes into those that end in the node and those that pass it.
LaneRow meet_lanes(const std::vector<VisitId>& awaited, VisitId node)
{
    // With awaited {5, 7, 5} and node 5, this gives lane 0, merging {2} and passing {1}.
    LaneRow row;
    for (int lane = 0; lane < std::ssize(awaited); ++lane) {
        if (awaited[lane] == kNoVisit)
            continue;
        if (awaited[lane] != node) {
            row.passing.push_back(lane);
        } else if (row.joins) {
            row.merging.push_back(lane);
        } else {
            row.lane = lane;
            row.joins = true;
        }
    }
    return row;
}

int take_free_lane(std::vector<VisitId>& awaited)
{
    const auto lane = std::ranges::find(awaited, kNoVisit) - awaited.begin();
    if (lane == std::ssize(awaited))
        awaited.push_back(kNoVisit);
    return static_cast<int>(lane);
}

/// Lays out one row. `awaited` holds the node that each lane runs down to, and never ends in a free lane.
LaneRow place_node(std::vector<VisitId>& awaited, const TrailNode& node)
{
    LaneRow row = meet_lanes(awaited, node.id);
    if (!row.joins)
        row.lane = take_free_lane(awaited);
    // Measured after a new lane is added and before ended ones are trimmed, so both have a column.
    row.width = static_cast<int>(awaited.size());
    // A node that is its own parent counts as a root, since no later row would end its lane.
    row.continues = node.parent != kNoVisit && node.parent != node.id;

    // Siblings keep separate lanes down to their parent: with awaited {3, 3}, node 3 takes lane 0,
    // lane 1 is freed, and lane 0 goes on to the parent of 3, if any.
    for (const int lane : row.merging)
        awaited[lane] = kNoVisit;
    awaited[row.lane] = row.continues ? node.parent : kNoVisit;
    // Free lanes further left stay, so that the lanes beside them keep their columns.
    while (!awaited.empty() && awaited.back() == kNoVisit)
        awaited.pop_back();
    return row;
}

}  // namespace

std::string_view trail_page_of(std::string_view address)
{
    return without_fragment(address);
}

std::vector<TrailEntry> collapse_page_runs(const std::vector<VisitRecord>& visits)
{
    std::vector<TrailEntry> entries;
    for (int index = 0; index < std::ssize(visits); ++index) {
        if (index > 0 && stays_on_page(visits[index - 1], visits[index]))
            ++entries.back().count;
        else
            entries.push_back({.first = index});
    }
    return entries;
}

std::vector<TrailNode> trail_nodes(const std::vector<VisitRecord>& visits,
                                   const std::vector<TrailEntry>& entries, MissingParents missing)
{
    std::unordered_map<VisitId, VisitId> node_of_visit;
    for (const TrailEntry& entry : entries)
        for (int index = entry.first; index <= entry.last(); ++index)
            node_of_visit[visits[index].id] = visits[entry.first].id;

    const auto parent_node = [&](VisitId from) {
        if (const auto found = node_of_visit.find(from); from != kNoVisit && found != node_of_visit.end())
            return found->second;
        return missing == MissingParents::Keep ? from : kNoVisit;
    };
    std::vector<TrailNode> nodes;
    nodes.reserve(entries.size());
    // The oldest visit tells where the run was entered from; the newer ones came from within it.
    for (const TrailEntry& entry : entries)
        nodes.push_back({visits[entry.first].id, parent_node(visits[entry.last()].from_visit)});
    return nodes;
}

std::vector<LaneRow> history_lanes(const std::vector<TrailNode>& nodes)
{
    std::vector<VisitId> awaited;
    std::vector<LaneRow> rows;
    rows.reserve(nodes.size());
    for (const TrailNode& node : nodes)
        rows.push_back(place_node(awaited, node));
    return rows;
}

std::vector<int> lanes_below(const LaneRow& row)
{
    // The row's own lane is not among the passing ones, so {0, 2} with lane 1 gives {0, 1, 2}.
    std::vector<int> lanes = row.passing;
    if (row.continues)
        lanes.insert(std::ranges::lower_bound(lanes, row.lane), row.lane);
    return lanes;
}

bool visit_matches(const VisitRecord& visit, std::string_view filter)
{
    return filter.empty() || contains_ci(visit.title, filter) || contains_ci(visit.address, filter);
}

}  // namespace quorvel

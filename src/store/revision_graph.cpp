/*
 * Lays out a list of revisions as dated rows and lanes, and finds the way from one revision to
 * another. The nodes are filled in first and then stay in place, because the later passes key
 * their maps by views of the ids within them. Parents are kept as node indexes, which lanes and
 * steps both rely on. Lanes come out right when children are listed before their parents.
 */
#include "store/revision_graph.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "foundation/civil_time.h"

namespace quorvel {
namespace {

void add_rows(RevisionGraph& graph)
{
    std::string last_date;
    // The index counts nodes only, while rows also count dates: two revisions on one day and one
    // on the next get rows 1, 2 and 4.
    for (int index = 0; RevisionNode & node : graph.nodes) {
        const std::string date = format_local_time(node.revision.created_at, "%Y-%m-%d");
        if (index == 0 || date != last_date)
            graph.rows.push_back({.revision = kNoRevision, .text = date});
        last_date = date;
        node.row = static_cast<int>(graph.rows.size());
        graph.rows.push_back(
            {.revision = index++, .text = format_local_time(node.revision.created_at, "%H:%M:%S")});
    }
}

void link_parents(RevisionGraph& graph)
{
    std::unordered_map<std::string_view, int> indexes;
    for (int index = 0; const RevisionNode& node : graph.nodes)
        indexes.emplace(node.revision.id, index++);
    for (RevisionNode& node : graph.nodes) {
        // A parent that is not listed leaves kNoRevision, so the node's lane ends there.
        if (const auto parent = indexes.find(node.revision.parent); parent != indexes.end())
            node.parent = parent->second;
    }
}

void assign_lanes(RevisionGraph& graph)
{
    std::unordered_map<std::string_view, int> awaited;  // The lane in which each parent is expected.
    std::set<int> free_lanes;
    for (RevisionNode& node : graph.nodes) {
        // Extracting also ends the wait, so the lane now belongs to this node and is either handed
        // on or freed below.
        if (const auto expected = awaited.extract(node.revision.id))
            node.lane = expected.mapped();
        else if (!free_lanes.empty())
            node.lane = free_lanes.extract(free_lanes.begin()).value();
        else
            node.lane = graph.lane_count++;

        // Only the first child listed reserves a lane for the parent. If B in lane 0 and C in lane
        // 1 share parent A, C's emplace fails, lane 1 is freed, and A lands in lane 0.
        const bool goes_on =
            node.parent != kNoRevision && awaited.emplace(node.revision.parent, node.lane).second;
        if (!goes_on)
            free_lanes.insert(node.lane);
    }
}

int index_of(const RevisionGraph& graph, std::vector<RevisionNode>::const_iterator node)
{
    return node == graph.nodes.end() ? kNoRevision : static_cast<int>(node - graph.nodes.begin());
}

// The start must be the index of a node, as Parent reads it unchecked. At either end, Previous and
// Next give the start itself, which step_revision turns into nothing.
int step_target(const RevisionGraph& graph, int from, RevisionStep step)
{
    const int last = static_cast<int>(graph.nodes.size()) - 1;
    switch (step) {
    case RevisionStep::First: return 0;
    case RevisionStep::Last: return last;
    case RevisionStep::Previous: return std::max(from - 1, 0);
    case RevisionStep::Next: return std::min(from + 1, last);
    case RevisionStep::Parent: return graph.nodes[from].parent;
    case RevisionStep::FirstChild:
        return index_of(graph, std::ranges::find(graph.nodes, from, &RevisionNode::parent));
    }
    return kNoRevision;
}

}  // namespace

RevisionGraph build_revision_graph(std::vector<StoredRevision> revisions)
{
    RevisionGraph graph;
    for (StoredRevision& revision : revisions)
        graph.nodes.push_back({.revision = std::move(revision)});
    add_rows(graph);
    link_parents(graph);
    // Needs the parent indexes that link_parents has just set.
    assign_lanes(graph);
    return graph;
}

std::optional<int> find_revision(const RevisionGraph& graph, std::string_view id)
{
    const auto has_id = [id](const RevisionNode& node) { return node.revision.id == id; };
    const int index = index_of(graph, std::ranges::find_if(graph.nodes, has_id));
    return index == kNoRevision ? std::nullopt : std::optional(index);
}

std::optional<int> step_revision(const RevisionGraph& graph, int from, RevisionStep step)
{
    const int target = step_target(graph, from, step);
    return target == kNoRevision || target == from ? std::nullopt : std::optional(target);
}

}  // namespace quorvel

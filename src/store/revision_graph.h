#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/stored_records.h"

namespace quorvel {

inline constexpr int kNoRevision = -1;

/// A revision and its place in the graph.
struct RevisionNode {
    StoredRevision revision;
    int parent = kNoRevision;  ///< Index of its parent's node, if that is listed.
    int lane = 0;              ///< Its column, counted from the left.
    int row = 0;               ///< Rises strictly from node to node.
};

/// One line of the list: a revision with its local time, or the local date of those below it.
struct RevisionRow {
    int revision = kNoRevision;  ///< Index of the node; none for a date.
    std::string text;
};

/// A document's revisions as dated rows, joined to their parents along lanes.
struct RevisionGraph {
    std::vector<RevisionNode> nodes;
    std::vector<RevisionRow> rows;
    int lane_count = 0;
};

/// Keeps the order of the list. A chain of revisions stays in one lane; freed lanes are reused lowest first.
RevisionGraph build_revision_graph(std::vector<StoredRevision> revisions);

/// The index of the node of this revision.
std::optional<int> find_revision(const RevisionGraph& graph, std::string_view id);

enum class RevisionStep { First, Last, Previous, Next, Parent, FirstChild };

/// The node that a step leads to; nothing when it leads nowhere else.
std::optional<int> step_revision(const RevisionGraph& graph, int from, RevisionStep step);

}  // namespace quorvel

#pragma once

#include <string_view>
#include <vector>

#include "store/visit_basics.h"

// The visit log drawn like a commit graph: visits fold into entries, entries link into nodes, and nodes are
// laid out in lanes. Every list here runs from the newest to the oldest.

namespace quorvel {

/// One row of the trail: consecutive visits of a page that followed from each other by jumps and reloads.
struct TrailEntry {
    int first = 0;  ///< The index of its newest visit.
    int count = 1;

    /// The index of its oldest visit.
    int last() const { return first + count - 1; }

    bool operator==(const TrailEntry&) const = default;
};

/// An entry as a node of the graph.
struct TrailNode {
    VisitId id = 0;      ///< Of its newest visit.
    VisitId parent = 0;  ///< The node it was reached from, a visit that is not loaded, or 0.

    bool operator==(const TrailNode&) const = default;
};

/// The lanes of one node's row, numbered from the left.
struct LaneRow {
    int lane = 0;              ///< Where the node's dot is.
    bool joins = false;        ///< That lane comes down from a newer row.
    bool continues = false;    ///< That lane goes on down to the parent.
    std::vector<int> merging;  ///< The other lanes that end in this node, ascending.
    std::vector<int> passing;  ///< The lanes that pass it by, ascending.
    int width = 0;             ///< How many lane columns the row needs.

    bool operator==(const LaneRow&) const = default;
};

/// What becomes of a node's parent that is not among the loaded visits.
enum class MissingParents {
    Keep,  ///< Its lane runs on to the bottom of the list.
    Drop,  ///< For a filtered list, in which that row will never come.
};

/// The address without its fragment.
std::string_view trail_page_of(std::string_view address);

std::vector<TrailEntry> collapse_page_runs(const std::vector<VisitRecord>& visits);

/// One node for each entry.
std::vector<TrailNode> trail_nodes(const std::vector<VisitRecord>& visits,
                                   const std::vector<TrailEntry>& entries, MissingParents missing);

/// One row for each node.
std::vector<LaneRow> history_lanes(const std::vector<TrailNode>& nodes);

/// The lanes occupied just below a row, ascending.
std::vector<int> lanes_below(const LaneRow& row);

/// Whether the title or the address holds the filter, in either case.
bool visit_matches(const VisitRecord& visit, std::string_view filter);

}  // namespace quorvel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "document/compact_vector.h"
#include "document/node.h"

namespace quorvel {

/// A piece of a node table's nodes at rest, held in the words each uses rather than in a whole `Node` each:
/// a node's parent, level and kind, and its children, runs and attributes only where it has some, so that
/// a row pays nothing for runs, a cell nothing for children and neither for attributes.
///
/// The lists are the very objects a whole node holds, moved here, so that a view of a node reads them where
/// they lie, as it reads a whole node's.
struct PackedNodes {
    static constexpr std::size_t kCount = 16;
    /// The place of a node's list among those the piece holds, where it has none.
    static constexpr std::uint8_t kNone = 0xff;

    template <typename T>
    static constexpr std::array<T, kCount> all(T value)
    {
        std::array<T, kCount> values{};
        values.fill(value);
        return values;
    }

    // A piece not yet written holds default nodes.
    std::array<NodeId, kCount> parents{};
    std::array<std::int16_t, kCount> levels{};
    std::array<NodeKind, kCount> kinds = all(NodeKind::Paragraph);
    std::array<std::uint8_t, kCount> children_at = all(kNone);
    std::array<std::uint8_t, kCount> runs_at = all(kNone);
    std::array<std::uint8_t, kCount> attributes_at = all(kNone);
    /// A bit for each node that has been made, whose id is then its place in the table and one.
    std::uint16_t made = 0;
    /// A bit for each node that is folded.
    std::uint16_t folded = 0;
    /// What a node without children, runs or attributes reads: one of each for every piece, which a read
    /// finds with no test of whether it is made yet.
    static const NodeIds kNoChildren;
    static const InlineSpans kNoRuns;
    static const RareFields<NodeAttributes> kNoAttributes;

    CompactVector<NodeIds> children;
    CompactVector<InlineSpans> runs;
    CompactVector<RareFields<NodeAttributes>> attributes;
};

/// Whether the nodes of a piece whose first lies at `first` in its table can be packed: each id is its
/// place and one, or none, and each level fits in the packed one.
bool packs(const std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

/// The node of a piece with the most runs, the first of them, as packing found it.
struct MostRuns {
    std::size_t slot = 0;
    std::size_t count = 0;
};

/// Moves the nodes into `packed`, a piece's record as it is made, in place; `packs` must hold of them.
/// Answers the node with the most runs among them, read on the way.
MostRuns pack_nodes(std::array<Node, PackedNodes::kCount>& nodes, PackedNodes& packed);

/// The packed nodes of a piece whose first lies at `first`, moved into whole nodes.
void unpack_nodes(PackedNodes& packed, std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

}  // namespace quorvel

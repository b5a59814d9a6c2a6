#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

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
    /// How many bits of each byte are set, read where the processor the program is built for has no
    /// instruction that counts them, and `std::popcount` would be a call.
    static constexpr std::array<std::uint8_t, 256> kBitsOfByte = [] {
        std::array<std::uint8_t, 256> bits{};
        for (unsigned byte = 0; byte < bits.size(); ++byte)
            bits[byte] = static_cast<std::uint8_t>(std::popcount(byte));
        return bits;
    }();
    /// The bit above every kind's, which tells that the node is folded.
    static constexpr std::uint8_t kFolded = 0x80;
    static_assert(kNodeKindCount <= kFolded);

    template <typename T>
    static constexpr std::array<T, kCount> all(T value)
    {
        std::array<T, kCount> values{};
        values.fill(value);
        return values;
    }

    /// The place of the list of the node in `slot` among those that a piece holds, one for each node with a
    /// bit in `holding`: as many as the nodes before it have.
    [[gnu::always_inline]] static std::size_t place(std::uint16_t holding, std::size_t slot)
    {
        const unsigned before = holding & ((1u << slot) - 1u);
        return kBitsOfByte[before & 0xffu] + kBitsOfByte[before >> 8];
    }
    static bool holds(std::uint16_t holding, std::size_t slot) { return holding >> slot & 1u; }

    /// How many parents a piece keeps whole, for those of its nodes that lie far after theirs: the root of a
    /// long flow, a long list or a long section, and seldom more than one or two of them in sixteen nodes.
    static constexpr std::size_t kFarParents = 4;
    /// The furthest a parent may lie before its node and be kept as that step back, in the node's byte.
    static constexpr std::size_t kFurthestStep = 256 - kFarParents;

    NodeKind kind(std::size_t slot) const { return static_cast<NodeKind>(kinds[slot] & ~kFolded); }
    bool folded(std::size_t slot) const { return kinds[slot] & kFolded; }
    /// The parent of the node in `slot`, whose id, made or not, is `id`.
    [[gnu::always_inline]] NodeId parent(std::size_t slot, std::size_t id) const
    {
        const std::size_t way = parent_ways[slot];
        return way < kFarParents ? far_parents[way] : static_cast<NodeId>(id - (way - kFarParents + 1));
    }

    // A piece not yet written holds default nodes, whose parent is none.
    /// Where each node's parent lies: below `kFarParents`, the one of `far_parents` it names, above, a step
    /// back from the node's own id, as a block read from a file mostly lies a few ids after its parent, in a
    /// byte where its id would take four. A piece whose parents fit neither way stays whole.
    std::array<NodeId, kFarParents> far_parents{};
    std::array<std::uint8_t, kCount> parent_ways{};
    std::array<std::int16_t, kCount> levels{};
    /// Each node's kind, and `kFolded` where it is folded.
    std::array<std::uint8_t, kCount> kinds = all(static_cast<std::uint8_t>(NodeKind::Paragraph));
    /// A bit for each node that has been made, whose id is then its place in the table and one.
    std::uint16_t made = 0;
    /// A bit for each node that holds children, runs or attributes, whose list is then at its `place` among
    /// those the piece keeps of that kind; a bit costs less than a byte's place for every node would.
    std::uint16_t with_children = 0;
    std::uint16_t with_runs = 0;
    std::uint16_t with_attributes = 0;
    /// What a node without children, runs or attributes reads: one of each for every piece, which a read
    /// finds with no test of whether it is made yet.
    static const NodeIds kNoChildren;
    static const InlineSpans kNoRuns;
    static const RareFields<NodeAttributes> kNoAttributes;

    CompactVector<NodeIds> children;
    CompactVector<InlineSpans> runs;
    CompactVector<RareFields<NodeAttributes>> attributes;
};
// A long document keeps one for every sixteen nodes: with its stamps and its count of holders, a piece asks
// the allocator for no more than 168 bytes, which it gives in 176.
static_assert(sizeof(PackedNodes) == 112);

/// Whether the nodes of a piece whose first lies at `first` in its table can be packed: each id is its
/// place and one, or none, and each level fits in the packed one.
bool packs(const std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

/// Where the parents of the nodes of a piece lie, as `PackedNodes` keeps them.
struct ParentWays {
    std::array<NodeId, PackedNodes::kFarParents> far{};
    std::array<std::uint8_t, PackedNodes::kCount> ways{};
};
/// Those of the nodes of a piece whose first lies at `first`; none where a parent lies neither a short step
/// before its node nor among the few that a piece keeps whole, and the piece is then not packed.
std::optional<ParentWays> parent_ways(const std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

/// The node of a piece with the most runs, the first of them, as packing found it.
struct MostRuns {
    std::size_t slot = 0;
    std::size_t count = 0;
};

/// Moves the nodes into `packed`, a piece's record as it is made, in place, with their parents as `parents`
/// says, which `parent_ways` found of them; `packs` must hold of them. Answers the node with the most runs
/// among them, read on the way.
MostRuns pack_nodes(std::array<Node, PackedNodes::kCount>& nodes, const ParentWays& parents,
                    PackedNodes& packed);

/// The packed nodes of a piece whose first lies at `first`, moved into whole nodes.
void unpack_nodes(PackedNodes& packed, std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

}  // namespace quorvel

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "document/compact_vector.h"
#include "document/node.h"

namespace quorvel {

struct ParentWays;
/// The node of a piece with the most runs, the first of them, as packing found it.
struct MostRuns {
    std::size_t slot = 0;
    std::size_t count = 0;
};

/// A piece of a node table's nodes at rest, held in the words each uses rather than in a whole `Node` each:
/// a node's parent, level and kind, and its children, runs and attributes only where it has some, so that
/// a row pays nothing for runs, a cell nothing for children and neither for attributes.
///
/// The lists are the very objects a whole node holds, moved here, so that a view of a node reads them where
/// they lie, as it reads a whole node's. They lie in room right after the record, in its allocation
/// (`room_bytes_for` tells how much), rather than in allocations of their own: a long table's pieces each
/// hold children and runs, and an allocation for them, with its head and rounding, costs about what the
/// record of the piece's cells does. So a record is never copied or moved; it is made where its room
/// follows it, and read and ended there.
struct alignas(8) PackedNodes {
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
    /// The bit below it, set where the node's level is not 0, so that most nodes' levels are read from the
    /// kind's byte alone: the level is then 1 where every level of the piece is 0 or 1, as those of a table's
    /// header cells are among its rows and tables, and the room holds no levels, and is read from the room
    /// otherwise.
    static constexpr std::uint8_t kLeveled = 0x40;
    static_assert(kNodeKindCount <= kLeveled);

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

    /// The forms of the levels, each the words they take: none where each is 0 or 1 (`kLeveled`), in half
    /// a byte each, in one word, where all lie from 0 to 15, as a heading's and an ordered list's do, and in
    /// 16 bits each otherwise.
    static constexpr std::uint8_t kNoLevels = 0;
    static constexpr std::uint8_t kSmallLevels = 1;
    static constexpr std::uint8_t kWholeLevels = 4;

    /// Made without lists, where room for those it will hold follows it.
    PackedNodes() = default;
    PackedNodes(const PackedNodes&) = delete;
    PackedNodes& operator=(const PackedNodes&) = delete;
    /// Ends the lists in its room.
    ~PackedNodes();

    NodeKind kind(std::size_t slot) const
    {
        return static_cast<NodeKind>(kinds[slot] & ~(kFolded | kLeveled));
    }
    bool folded(std::size_t slot) const { return kinds[slot] & kFolded; }
    /// The parent of the node in `slot`, whose id, made or not, is `id`.
    [[gnu::always_inline]] NodeId parent(std::size_t slot, std::size_t id) const
    {
        const std::size_t way = parent_ways[slot];
        return way < kFarParents ? far_parents[way] : static_cast<NodeId>(id - (way - kFarParents + 1));
    }
    [[gnu::always_inline]] int level(std::size_t slot) const
    {
        if (!(kinds[slot] & kLeveled))
            return 0;
        if (levels_form_ == kNoLevels)
            return 1;
        const std::byte* const levels = room() + levels_at_ * kWord;
        if (levels_form_ == kSmallLevels) {
            std::uint64_t small = 0;
            std::memcpy(&small, levels, sizeof(small));
            return static_cast<int>(small >> (slot * 4) & 0xfu);
        }
        std::int16_t level = 0;
        std::memcpy(&level, levels + slot * sizeof(level), sizeof(level));
        return level;
    }
    /// The lists of the node in `slot`, or those of a node without them where it has none.
    [[gnu::always_inline]] const NodeIds& children_of(std::size_t slot) const
    {
        return holds(with_children, slot) ? list<NodeIds>(place(with_children, slot) * kWord) : kNoChildren;
    }
    [[gnu::always_inline]] const InlineSpans& runs_of(std::size_t slot) const
    {
        return holds(with_runs, slot)
                   ? list<InlineSpans>(runs_at_ * kWord + place(with_runs, slot) * kRunBytes)
                   : kNoRuns;
    }
    [[gnu::always_inline]] const RareFields<NodeAttributes>& attributes_of(std::size_t slot) const
    {
        return holds(with_attributes, slot)
                   ? list<RareFields<NodeAttributes>>(attributes_at_ * kWord +
                                                      place(with_attributes, slot) * kWord)
                   : kNoAttributes;
    }
    /// The bytes of the room after the record that holds its nodes' lists and levels.
    std::size_t room_bytes() const { return levels_at_ * kWord + levels_form_ * kWord; }

    // A piece not yet written holds default nodes, whose parent is none.
    /// Where each node's parent lies: below `kFarParents`, the one of `far_parents` it names, above, a step
    /// back from the node's own id, as a block read from a file mostly lies a few ids after its parent, in a
    /// byte where its id would take four. A piece whose parents fit neither way stays whole.
    std::array<NodeId, kFarParents> far_parents{};
    std::array<std::uint8_t, kCount> parent_ways{};
    /// Each node's kind, `kFolded` where it is folded and `kLeveled` where its level is not 0.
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

private:
    friend MostRuns pack_nodes(std::array<Node, kCount>& nodes, const ParentWays& parents,
                               PackedNodes& packed);
    template <typename Packed>
    friend void unpack_nodes(Packed& packed, std::array<Node, kCount>& nodes, std::size_t first);
    friend std::size_t room_bytes_for(const std::array<Node, kCount>& nodes);

    static constexpr std::size_t kWord = sizeof(NodeIds);
    static constexpr std::size_t kRunBytes = sizeof(InlineSpans);
    static_assert(sizeof(RareFields<NodeAttributes>) == kWord && kRunBytes % kWord == 0);
    static_assert(alignof(NodeIds) <= kWord && alignof(InlineSpans) <= kWord &&
                  alignof(RareFields<NodeAttributes>) <= kWord);
    static_assert(kSmallLevels * kWord == sizeof(std::uint64_t) &&
                  kWholeLevels * kWord == kCount * sizeof(std::int16_t));

    static std::size_t count(std::uint16_t holding) { return place(holding, kCount); }
    /// The room, which begins where the record ends.
    [[gnu::always_inline]] const std::byte* room() const
    {
        return reinterpret_cast<const std::byte*>(this + 1);
    }
    std::byte* room() { return reinterpret_cast<std::byte*>(this + 1); }
    template <typename List>
    const List& list(std::size_t at) const
    {
        return *std::launder(reinterpret_cast<const List*>(room() + at));
    }
    template <typename List>
    List& list(std::size_t at)
    {
        return *std::launder(reinterpret_cast<List*>(room() + at));
    }

    /// Where the attributes, the runs and the levels begin in the room, in words, after the children, which
    /// every walk of the tree reads and so lie first, where a read of them counts nothing; and the words of
    /// the levels, as their form.
    std::uint8_t attributes_at_ = 0;
    std::uint8_t runs_at_ = 0;
    std::uint8_t levels_at_ = 0;
    std::uint8_t levels_form_ = kNoLevels;
    static_assert(kCount + kCount + kCount * (kRunBytes / kWord) <= 0xff);
};
// A long document keeps one for every sixteen nodes: with its stamps and its count of holders, a piece asks
// the allocator for 112 bytes and its room.
static_assert(sizeof(PackedNodes) == 64);

/// The bytes of room that the nodes of a piece need after their record, packed.
std::size_t room_bytes_for(const std::array<Node, PackedNodes::kCount>& nodes);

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

/// Moves the nodes into `packed`, a piece's record as it is made, in place, with room of `room_bytes_for`
/// them after it, with their parents as `parents` says, which `parent_ways` found of them; `packs` must hold
/// of them. Answers the node with the most runs among them, read on the way.
MostRuns pack_nodes(std::array<Node, PackedNodes::kCount>& nodes, const ParentWays& parents,
                    PackedNodes& packed);

/// The packed nodes of a piece whose first lies at `first` made whole nodes: moved out of a `PackedNodes`
/// that is the reader's alone, and copied out of one that a copy shares.
template <typename Packed>
void unpack_nodes(Packed& packed, std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);
extern template void unpack_nodes(PackedNodes&, std::array<Node, PackedNodes::kCount>&, std::size_t);
extern template void unpack_nodes(const PackedNodes&, std::array<Node, PackedNodes::kCount>&, std::size_t);

}  // namespace quorvel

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
struct MostRuns;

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
    /// The bit below it, which tells a level of 1 where every level of the piece is 0 or 1, as those of a
    /// table's header cells are among its rows and tables: the room then holds no levels.
    static constexpr std::uint8_t kLevelOne = 0x40;
    static_assert(kNodeKindCount <= kLevelOne);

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

    PackedNodes() = default;
    PackedNodes(const PackedNodes& other);
    PackedNodes(PackedNodes&& other) noexcept;
    PackedNodes& operator=(PackedNodes other) noexcept;
    ~PackedNodes();

    NodeKind kind(std::size_t slot) const
    {
        return static_cast<NodeKind>(kinds[slot] & ~(kFolded | kLevelOne));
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
        const std::uintptr_t levels = room_ & kLevelsForm;
        if (levels == 0)
            return kinds[slot] & kLevelOne ? 1 : 0;
        if (levels == kSmallLevels) {
            std::uint64_t small = 0;
            std::memcpy(&small, lists() - kSmallLevelsBytes, sizeof(small));
            return static_cast<int>(small >> (slot * 4) & 0xfu);
        }
        std::int16_t level = 0;
        std::memcpy(&level, lists() - kLevelsBytes + slot * sizeof(level), sizeof(level));
        return level;
    }
    /// The lists of the node in `slot`, or those of a node without them where it has none.
    [[gnu::always_inline]] const NodeIds& children_of(std::size_t slot) const
    {
        return holds(with_children, slot) ? list<NodeIds>(children_at() + place(with_children, slot) * kWord)
                                          : kNoChildren;
    }
    [[gnu::always_inline]] const InlineSpans& runs_of(std::size_t slot) const
    {
        return holds(with_runs, slot) ? list<InlineSpans>(runs_at() + place(with_runs, slot) * kRunBytes)
                                      : kNoRuns;
    }
    [[gnu::always_inline]] const RareFields<NodeAttributes>& attributes_of(std::size_t slot) const
    {
        return holds(with_attributes, slot)
                   ? list<RareFields<NodeAttributes>>(attributes_at() + place(with_attributes, slot) * kWord)
                   : kNoAttributes;
    }
    /// The bits of `room_` that tell whether the room begins with every node's level, which it does only
    /// where one of them is neither 0 nor 1 (`kLevelOne`), and in which form: in half a byte each, in one
    /// word, where all lie from 0 to 15, as a heading's and an ordered list's do, and in 16 bits each
    /// otherwise. Each form is the words that its levels take, which lie just before the lists.
    static constexpr std::uintptr_t kSmallLevels = 1;
    static constexpr std::uintptr_t kWholeLevels = 4;
    static constexpr std::uintptr_t kLevelsForm = 7;
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ > kLevelsForm);
    /// The bytes of the room that holds the nodes' lists and levels, beside the record.
    std::size_t room_bytes() const
    {
        return levels_bytes(room_ & kLevelsForm) + runs_at() + count(with_runs) * kRunBytes;
    }

    // A piece not yet written holds default nodes, whose parent is none.
    /// Where each node's parent lies: below `kFarParents`, the one of `far_parents` it names, above, a step
    /// back from the node's own id, as a block read from a file mostly lies a few ids after its parent, in a
    /// byte where its id would take four. A piece whose parents fit neither way stays whole.
    std::array<NodeId, kFarParents> far_parents{};
    std::array<std::uint8_t, kCount> parent_ways{};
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

private:
    friend std::optional<MostRuns> pack_nodes(std::array<Node, kCount>& nodes, const ParentWays& parents,
                                              PackedNodes& packed);
    friend void unpack_nodes(PackedNodes& packed, std::array<Node, kCount>& nodes, std::size_t first);

    static constexpr std::size_t kWord = sizeof(NodeIds);
    static constexpr std::size_t kRunBytes = sizeof(InlineSpans);
    static constexpr std::size_t kLevelsBytes = kCount * sizeof(std::int16_t);
    static constexpr std::size_t kSmallLevelsBytes = kCount / 2;
    static_assert(sizeof(RareFields<NodeAttributes>) == kWord && kRunBytes % kWord == 0 &&
                  kLevelsBytes % kWord == 0 && kSmallLevelsBytes % kWord == 0);
    static_assert(alignof(NodeIds) <= kWord && alignof(InlineSpans) <= kWord &&
                  alignof(RareFields<NodeAttributes>) <= kWord);

    static std::size_t count(std::uint16_t holding) { return place(holding, kCount); }
    static_assert(kSmallLevels * kWord == kSmallLevelsBytes && kWholeLevels * kWord == kLevelsBytes &&
                  kSmallLevelsBytes == sizeof(std::uint64_t));
    /// The bytes of the levels in `form`.
    static std::size_t levels_bytes(std::uintptr_t form) { return form * kWord; }
    /// Where each kind of list begins, in bytes from the first list, which follows the levels: the children
    /// first, as every walk of the tree reads them, then the attributes and the runs.
    struct Places {
        std::size_t attributes = 0;
        std::size_t runs = 0;
    };
    /// Those of a room, counted from the bits of the nodes that hold lists.
    Places counted_places() const
    {
        Places places;
        places.attributes = count(with_children) * kWord;
        places.runs = places.attributes + count(with_attributes) * kWord;
        return places;
    }
    /// `room_` keeps the address of the room's first list in its bits above `kListsShift`, so that a read
    /// of a node's children is one shift of it, and below them the levels' form and where the attributes
    /// and the runs begin, in words from the first list, so that a read of a node's lists counts none of
    /// the lists before. The heap of the 64-bit systems the program runs on lies below 2^48; a room made
    /// above it is not used (`takes_places`).
    static constexpr unsigned kListsShift = 16;
    static constexpr std::uintptr_t kAttributesPlace = 0xf8;
    static constexpr unsigned kRunsShift = 8;
    static constexpr std::uintptr_t kRunsPlace = 0x3f;
    // The attributes lie after at most every node's children, the runs after their attributes as well.
    static_assert((kAttributesPlace >> 3) >= kCount && kRunsPlace >= 2 * kCount &&
                  (kRunsPlace << kRunsShift) < (std::uintptr_t{1} << kListsShift) &&
                  (kAttributesPlace & kLevelsForm) == 0);
    static_assert(sizeof(std::uintptr_t) * 8 >= 48 + kListsShift);
    /// Whether a room whose first list lies at `lists` can keep its address in `room_`.
    static bool takes_places(const std::byte* lists)
    {
        return reinterpret_cast<std::uintptr_t>(lists) >> (sizeof(std::uintptr_t) * 8 - kListsShift) == 0;
    }
    /// The word of a room whose first list lies at `lists`, whose levels are in `form`, with its `places`.
    static std::uintptr_t room_word(const std::byte* lists, std::uintptr_t form, const Places& places)
    {
        return reinterpret_cast<std::uintptr_t>(lists) << kListsShift | form | places.attributes |
               (places.runs / kWord) << kRunsShift;
    }
    /// Where the first list lies, after the levels: none where the room is none.
    [[gnu::always_inline]] const std::byte* lists() const
    {
        return reinterpret_cast<const std::byte*>(room_ >> kListsShift);
    }
    std::byte* lists() { return reinterpret_cast<std::byte*>(room_ >> kListsShift); }
    /// Where the room begins, with the levels.
    const std::byte* room() const
    {
        return room_ == 0 ? nullptr : lists() - levels_bytes(room_ & kLevelsForm);
    }
    std::byte* room() { return room_ == 0 ? nullptr : lists() - levels_bytes(room_ & kLevelsForm); }
    static constexpr std::size_t children_at() { return 0; }
    std::size_t attributes_at() const { return room_ & kAttributesPlace; }
    std::size_t runs_at() const { return (room_ >> kRunsShift & kRunsPlace) * kWord; }
    template <typename List>
    const List& list(std::size_t at) const
    {
        return *std::launder(reinterpret_cast<const List*>(lists() + at));
    }
    template <typename List>
    List& list(std::size_t at)
    {
        return *std::launder(reinterpret_cast<List*>(lists() + at));
    }
    /// Calls `each(std::type_identity<List>(), at)` for every list the room holds, with its kind and where
    /// it lies from the first list.
    template <typename Each>
    void for_each_list(Each each) const;
    /// Ends the lists in the room and gives it back.
    void free_room() noexcept;

    /// The room of the nodes' lists, which it owns, in one allocation rather than one for each kind of
    /// list: a long table's pieces each hold children and runs, and a second allocation, with the counts at
    /// its head, costs more than a record of the piece's cells. No counts are kept: the bits tell them.
    std::uintptr_t room_ = 0;
};
// A long document keeps one for every sixteen nodes: with its stamps and its count of holders, a piece asks
// the allocator for no more than 120 bytes, which it gives in 128, beside the room of its lists.
static_assert(sizeof(PackedNodes) == 64);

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
/// among them, read on the way; none where the room made for their lists cannot keep the lists' places
/// beside its address, and the nodes are then left as they were, to stay whole.
std::optional<MostRuns> pack_nodes(std::array<Node, PackedNodes::kCount>& nodes, const ParentWays& parents,
                                   PackedNodes& packed);

/// The packed nodes of a piece whose first lies at `first`, moved into whole nodes.
void unpack_nodes(PackedNodes& packed, std::array<Node, PackedNodes::kCount>& nodes, std::size_t first);

}  // namespace quorvel

#include "document/packed_nodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t kCount = PackedNodes::kCount;

std::uint16_t bit(std::size_t slot)
{
    return static_cast<std::uint16_t>(1u << slot);
}

/// Whether a node's list of this kind is whole wherever its bytes are copied: it reaches its room, its text
/// and its attributes through words that point at nothing within the list, and nothing points back at it,
/// as its move, which copies those words and leaves the list it moved from empty, shows. Nor does a member
/// after it in a node lie in its last bytes, which copying them would overwrite.
template <typename List>
constexpr bool kMovesAsBytes = [] {
    struct Beside {
        [[no_unique_address]] List list;
        char after;
    };
    return sizeof(Beside) > sizeof(List) && std::is_nothrow_default_constructible_v<List>;
}();
static_assert(kMovesAsBytes<NodeIds> && kMovesAsBytes<InlineSpans> &&
              kMovesAsBytes<RareFields<NodeAttributes>>);

/// Moves the list of each node with a bit in `holding` into room for them that begins at `room`, and leaves
/// the node's empty, as their moves would: each by copying its bytes over room that holds no list yet and
/// making the node's empty again, as a long table packs a run for every cell, and moving them one by one
/// would cost more than the runs themselves.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, std::uint16_t holding, std::byte* room)
{
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        if (!PackedNodes::holds(holding, slot))
            continue;
        List& from = nodes[slot].*member;
        std::memcpy(static_cast<void*>(room), static_cast<const void*>(&from), sizeof(List));
        std::construct_at(&from);
        room += sizeof(List);
    }
}

/// What a piece of these nodes holds lists of, and in which form it keeps their levels.
struct Holding {
    std::uint16_t children = 0;
    std::uint16_t runs = 0;
    std::uint16_t attributes = 0;
    std::uint8_t levels_form = 0;
};

Holding holding_of(const std::array<Node, kCount>& nodes)
{
    Holding holding;
    bool none_but_one = true;
    bool small = true;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        if (!node.children.empty())
            holding.children |= bit(slot);
        if (!node.spans.empty())
            holding.runs |= bit(slot);
        if (!node.attributes.at_defaults())
            holding.attributes |= bit(slot);
        none_but_one = none_but_one && (node.level == 0 || node.level == 1);
        small = small && node.level >= 0 && node.level <= 15;
    }
    holding.levels_form = none_but_one ? PackedNodes::kNoLevels
                          : small      ? PackedNodes::kSmallLevels
                                       : PackedNodes::kWholeLevels;
    return holding;
}

}  // namespace

const NodeIds PackedNodes::kNoChildren;
const InlineSpans PackedNodes::kNoRuns;
const RareFields<NodeAttributes> PackedNodes::kNoAttributes;

bool packs(const std::array<Node, kCount>& nodes, std::size_t first)
{
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        if (node.id != kNoNode && node.id != first + slot + 1)
            return false;
        if (node.level < std::numeric_limits<std::int16_t>::min() ||
            node.level > std::numeric_limits<std::int16_t>::max())
            return false;
    }
    return true;
}

std::optional<ParentWays> parent_ways(const std::array<Node, kCount>& nodes, std::size_t first)
{
    ParentWays found;
    std::size_t far = 0;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const NodeId parent = nodes[slot].parent;
        // A parent after its node lies a step back of more than any id, and is kept as a far one.
        const auto step = static_cast<NodeId>(first + slot + 1) - parent;
        if (step - 1 < PackedNodes::kFurthestStep) {
            found.ways[slot] = static_cast<std::uint8_t>(PackedNodes::kFarParents - 1 + step);
            continue;
        }
        const auto kept = std::find(found.far.begin(), found.far.begin() + far, parent);
        if (kept == found.far.begin() + far) {
            if (far == found.far.size())
                return std::nullopt;
            found.far[far++] = parent;
        }
        found.ways[slot] = static_cast<std::uint8_t>(kept - found.far.begin());
    }
    return found;
}

std::size_t room_bytes_for(const std::array<Node, kCount>& nodes)
{
    using Packed = PackedNodes;
    const Holding holding = holding_of(nodes);
    return (Packed::count(holding.children) + Packed::count(holding.attributes)) * Packed::kWord +
           Packed::count(holding.runs) * Packed::kRunBytes + holding.levels_form * Packed::kWord;
}

PackedNodes::~PackedNodes()
{
    for (std::size_t ids = 0; ids < count(with_children); ++ids)
        std::destroy_at(&list<NodeIds>(ids * kWord));
    for (std::size_t fields = 0; fields < count(with_attributes); ++fields)
        std::destroy_at(&list<RareFields<NodeAttributes>>((attributes_at_ + fields) * kWord));
    for (std::size_t run = 0; run < count(with_runs); ++run)
        std::destroy_at(&list<InlineSpans>(runs_at_ * kWord + run * kRunBytes));
}

MostRuns pack_nodes(std::array<Node, kCount>& nodes, const ParentWays& parents, PackedNodes& packed)
{
    packed.far_parents = parents.far;
    packed.parent_ways = parents.ways;
    const Holding holding = holding_of(nodes);
    packed.with_children = holding.children;
    packed.with_runs = holding.runs;
    packed.with_attributes = holding.attributes;
    packed.levels_form_ = holding.levels_form;
    packed.attributes_at_ = static_cast<std::uint8_t>(PackedNodes::count(holding.children));
    packed.runs_at_ =
        static_cast<std::uint8_t>(packed.attributes_at_ + PackedNodes::count(holding.attributes));
    packed.levels_at_ = static_cast<std::uint8_t>(
        packed.runs_at_ + PackedNodes::count(holding.runs) * (PackedNodes::kRunBytes / PackedNodes::kWord));
    MostRuns most;
    std::uint64_t small = 0;
    std::array<std::int16_t, kCount> levels{};
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed.kinds[slot] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(node.kind) |
                                                       (node.expanded ? 0 : PackedNodes::kFolded) |
                                                       (node.level != 0 ? PackedNodes::kLeveled : 0));
        if (node.id != kNoNode)
            packed.made |= bit(slot);
        if (const std::size_t count = node.spans.size(); count > most.count)
            most = {slot, count};
        levels[slot] = static_cast<std::int16_t>(node.level);
        small |= static_cast<std::uint64_t>(node.level & 0xf) << (slot * 4);
    }
    std::byte* const room = packed.room();
    move_lists<NodeIds>(nodes, &Node::children, holding.children, room);
    move_lists<RareFields<NodeAttributes>>(nodes, &Node::attributes, holding.attributes,
                                           room + packed.attributes_at_ * PackedNodes::kWord);
    move_lists<InlineSpans>(nodes, &Node::spans, holding.runs, room + packed.runs_at_ * PackedNodes::kWord);
    std::byte* const levels_room = room + packed.levels_at_ * PackedNodes::kWord;
    if (holding.levels_form == PackedNodes::kSmallLevels)
        std::memcpy(levels_room, &small, sizeof(small));
    else if (holding.levels_form == PackedNodes::kWholeLevels)
        std::memcpy(levels_room, levels.data(), sizeof(levels));
    return most;
}

template <typename Packed>
void unpack_nodes(Packed& packed, std::array<Node, kCount>& nodes, std::size_t first)
{
    // Taken from a piece that is the reader's alone, and copied from one that a copy shares.
    const auto taken = [](auto& list) -> decltype(auto) {
        if constexpr (std::is_const_v<Packed>)
            return list;
        else
            return std::move(list);
    };
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        Node& node = nodes[slot];
        node.id = packed.made & bit(slot) ? static_cast<NodeId>(first + slot + 1) : kNoNode;
        node.parent = packed.parent(slot, first + slot + 1);
        node.level = packed.level(slot);
        node.kind = packed.kind(slot);
        node.expanded = !packed.folded(slot);
        if (PackedNodes::holds(packed.with_children, slot))
            node.children = taken(packed.template list<NodeIds>(
                PackedNodes::place(packed.with_children, slot) * PackedNodes::kWord));
        if (PackedNodes::holds(packed.with_runs, slot))
            node.spans = taken(packed.template list<InlineSpans>(packed.runs_at_ * PackedNodes::kWord +
                                                                 PackedNodes::place(packed.with_runs, slot) *
                                                                     PackedNodes::kRunBytes));
        if (PackedNodes::holds(packed.with_attributes, slot))
            node.attributes = taken(packed.template list<RareFields<NodeAttributes>>(
                (packed.attributes_at_ + PackedNodes::place(packed.with_attributes, slot)) *
                PackedNodes::kWord));
    }
}

template void unpack_nodes(PackedNodes&, std::array<Node, kCount>&, std::size_t);
template void unpack_nodes(const PackedNodes&, std::array<Node, kCount>&, std::size_t);

}  // namespace quorvel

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

/// Moves the list of each node with a bit in `holding` into `kept`, which holds none, and leaves the node's
/// empty, as their moves would: all are made at once in room for them, each by copying its bytes over an
/// empty list and making the node's empty again, as a long table packs a run for every cell and appending
/// them one by one would cost more than the runs themselves.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, std::uint16_t holding,
                CompactVector<List>& kept)
{
    std::array<std::uint8_t, kCount> slots{};
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < kCount; ++slot)
        if (PackedNodes::holds(holding, slot))
            slots[count++] = static_cast<std::uint8_t>(slot);
    const auto moved = [&](std::uint8_t slot) {
        List& from = nodes[slot].*member;
        // The list made holds nothing, and so needs no ending before its bytes are written; nor does the
        // node's, whose room the list made now holds.
        List made;
        std::memcpy(static_cast<void*>(&made), static_cast<const void*>(&from), sizeof(List));
        std::construct_at(&from);
        return made;
    };
    const auto lists = std::views::transform(std::span(slots.data(), count), moved);
    kept.assign(lists.begin(), lists.end());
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

MostRuns pack_nodes(std::array<Node, kCount>& nodes, const ParentWays& parents, PackedNodes& packed)
{
    packed.far_parents = parents.far;
    packed.parent_ways = parents.ways;
    MostRuns most;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed.levels[slot] = static_cast<std::int16_t>(node.level);
        packed.kinds[slot] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(node.kind) |
                                                       (node.expanded ? 0 : PackedNodes::kFolded));
        if (node.id != kNoNode)
            packed.made |= bit(slot);
        const std::size_t count = node.spans.size();
        if (count > most.count)
            most = {slot, count};
        if (!node.children.empty())
            packed.with_children |= bit(slot);
        if (count != 0)
            packed.with_runs |= bit(slot);
        if (!node.attributes.at_defaults())
            packed.with_attributes |= bit(slot);
    }
    move_lists(nodes, &Node::children, packed.with_children, packed.children);
    move_lists(nodes, &Node::spans, packed.with_runs, packed.runs);
    move_lists(nodes, &Node::attributes, packed.with_attributes, packed.attributes);
    return most;
}

void unpack_nodes(PackedNodes& packed, std::array<Node, kCount>& nodes, std::size_t first)
{
    // The lists are taken in order, each the next of its kind.
    std::size_t children = 0;
    std::size_t runs = 0;
    std::size_t attributes = 0;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        Node& node = nodes[slot];
        node.id = packed.made & bit(slot) ? static_cast<NodeId>(first + slot + 1) : kNoNode;
        node.parent = packed.parent(slot, first + slot + 1);
        node.level = packed.levels[slot];
        node.kind = packed.kind(slot);
        node.expanded = !packed.folded(slot);
        if (PackedNodes::holds(packed.with_children, slot))
            node.children = std::move(packed.children[children++]);
        if (PackedNodes::holds(packed.with_runs, slot))
            node.spans = std::move(packed.runs[runs++]);
        if (PackedNodes::holds(packed.with_attributes, slot))
            node.attributes = std::move(packed.attributes[attributes++]);
    }
    packed = PackedNodes{};
}

}  // namespace quorvel

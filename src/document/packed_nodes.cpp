#include "document/packed_nodes.h"

#include <limits>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t kCount = PackedNodes::kCount;

std::uint16_t bit(std::size_t slot)
{
    return static_cast<std::uint16_t>(1u << slot);
}

/// Moves the list of each node with a bit in `holding` into `kept`, and leaves the node's empty. Each is
/// moved straight into its place, so that a run held in the list's word moves once and no empty list is made
/// and ended for it.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, std::uint16_t holding,
                CompactVector<List>& kept)
{
    kept.reserve(PackedNodes::place(holding, kCount));
    for (std::size_t slot = 0; slot < kCount; ++slot)
        if (PackedNodes::holds(holding, slot))
            kept.emplace_back(std::move(nodes[slot].*member));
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

MostRuns pack_nodes(std::array<Node, kCount>& nodes, PackedNodes& packed)
{
    MostRuns most;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed.parents[slot] = node.parent;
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
        node.parent = packed.parents[slot];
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

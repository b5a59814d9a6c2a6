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

/// The place of a node's list among those the piece keeps, the next of `count`, or none where it holds
/// nothing.
std::uint8_t place_of(bool held, std::uint8_t& count)
{
    return held ? count++ : PackedNodes::kNone;
}

/// Moves each list that has a place in `at` into `kept`, which takes `count` of them, and leaves the node's
/// empty. Each is moved straight into its place, so that a run held in the list's word moves once and no
/// empty list is made and ended for it.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, const std::array<std::uint8_t, kCount>& at,
                std::size_t count, CompactVector<List>& kept)
{
    kept.reserve(count);
    for (std::size_t slot = 0; slot < kCount; ++slot)
        if (at[slot] != PackedNodes::kNone)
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
    // The lists of each kind that the piece keeps, counted as the nodes are read.
    std::uint8_t children = 0;
    std::uint8_t runs = 0;
    std::uint8_t attributes = 0;
    MostRuns most;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed.parents[slot] = node.parent;
        packed.levels[slot] = static_cast<std::int16_t>(node.level);
        packed.kinds[slot] = node.kind;
        if (node.id != kNoNode)
            packed.made |= bit(slot);
        if (!node.expanded)
            packed.folded |= bit(slot);
        const std::size_t count = node.spans.size();
        if (count > most.count)
            most = {slot, count};
        packed.children_at[slot] = place_of(!node.children.empty(), children);
        packed.runs_at[slot] = place_of(count != 0, runs);
        packed.attributes_at[slot] = place_of(!node.attributes.at_defaults(), attributes);
    }
    move_lists(nodes, &Node::children, packed.children_at, children, packed.children);
    move_lists(nodes, &Node::spans, packed.runs_at, runs, packed.runs);
    move_lists(nodes, &Node::attributes, packed.attributes_at, attributes, packed.attributes);
    return most;
}

void unpack_nodes(PackedNodes& packed, std::array<Node, kCount>& nodes, std::size_t first)
{
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        Node& node = nodes[slot];
        node.id = packed.made & bit(slot) ? static_cast<NodeId>(first + slot + 1) : kNoNode;
        node.parent = packed.parents[slot];
        node.level = packed.levels[slot];
        node.kind = packed.kinds[slot];
        node.expanded = !(packed.folded & bit(slot));
        if (packed.children_at[slot] != PackedNodes::kNone)
            node.children = std::move(packed.children[packed.children_at[slot]]);
        if (packed.runs_at[slot] != PackedNodes::kNone)
            node.spans = std::move(packed.runs[packed.runs_at[slot]]);
        if (packed.attributes_at[slot] != PackedNodes::kNone)
            node.attributes = std::move(packed.attributes[packed.attributes_at[slot]]);
    }
    packed = PackedNodes{};
}

}  // namespace quorvel

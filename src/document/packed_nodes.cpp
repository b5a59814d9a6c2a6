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

/// Moves each list that is not empty into `kept`, noting its place in `at`, and leaves the node's empty.
/// Each is moved straight into its place, so that a run held in the list's word moves once and no empty
/// list is made and ended for it.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, bool (*held)(const List&),
                CompactVector<List>& kept, std::array<std::uint8_t, kCount>& at)
{
    std::size_t count = 0;
    for (const Node& node : nodes)
        count += held(node.*member) ? 1 : 0;
    kept.reserve(count);
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        List& list = nodes[slot].*member;
        if (!held(list)) {
            at[slot] = PackedNodes::kNone;
            continue;
        }
        at[slot] = static_cast<std::uint8_t>(kept.size());
        kept.emplace_back(std::move(list));
    }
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

PackedNodes pack_nodes(std::array<Node, kCount>& nodes)
{
    PackedNodes packed;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed.parents[slot] = node.parent;
        packed.levels[slot] = static_cast<std::int16_t>(node.level);
        packed.kinds[slot] = node.kind;
        if (node.id != kNoNode)
            packed.made |= bit(slot);
        if (!node.expanded)
            packed.folded |= bit(slot);
    }
    move_lists<NodeIds>(
        nodes, &Node::children, [](const NodeIds& ids) { return !ids.empty(); }, packed.children,
        packed.children_at);
    move_lists<InlineSpans>(
        nodes, &Node::spans, [](const InlineSpans& runs) { return !runs.empty(); }, packed.runs,
        packed.runs_at);
    move_lists<RareFields<NodeAttributes>>(
        nodes, &Node::attributes,
        [](const RareFields<NodeAttributes>& fields) { return !fields.at_defaults(); }, packed.attributes,
        packed.attributes_at);
    return packed;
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

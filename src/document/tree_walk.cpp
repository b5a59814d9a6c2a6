#include "document/tree_walk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/kinds.h"

namespace quorvel {

void TreeWalk::advance()
{
    if (!std::exchange(skip_children_, false))
        ancestors_.push_back({.id = current_});

    while (!ancestors_.empty()) {
        Ancestor& ancestor = ancestors_.back();
        const NodeIdsView children = doc_->get(ancestor.id).children;
        while (ancestor.next_child < children.size()) {
            current_ = children[ancestor.next_child++];
            if (doc_->has(current_))
                return;
        }
        ancestors_.pop_back();
    }
    current_ = kNoNode;
}

NodeId nearest_ancestor(const Document& doc, NodeId id, NodeKind kind)
{
    return self_or_ancestor(doc, doc.get(id).parent, kind);
}

NodeId self_or_ancestor(const Document& doc, NodeId id, NodeKind kind)
{
    for (; doc.has(id); id = doc.get(id).parent)
        if (doc.get(id).kind == kind)
            return id;
    return kNoNode;
}

NodeId first_child_of_kind(const Document& doc, NodeId id, NodeKind kind)
{
    for (const NodeId child : doc.get(id).children)
        if (doc.has(child) && doc.get(child).kind == kind)
            return child;
    return kNoNode;
}

bool is_at_or_under(const Document& doc, NodeId id, NodeId top)
{
    while (id != kNoNode && id != top)
        id = doc.get(id).parent;
    return id != kNoNode;
}

NodeId common_ancestor(const Document& doc, NodeId a, NodeId b)
{
    while (a != kNoNode && !is_at_or_under(doc, b, a))
        a = doc.get(a).parent;
    return a;
}

namespace {

/// The first place of `id` among `ids`, or their end. A long list is read sixteen ids at a time, four
/// compared at once: a child made in the middle of a long list, whose id breaks the order, is looked for
/// among a million of them.
const NodeId* find_id(std::span<const NodeId> ids, NodeId id)
{
    using Four = NodeId __attribute__((vector_size(16)));
    constexpr std::size_t kBlock = 16;
    const Four sought = Four{} + id;
    const auto four_at = [&](std::size_t at) {
        Four four;
        std::memcpy(&four, ids.data() + at, sizeof four);
        return four == sought;
    };
    std::size_t at = 0;
    for (; at + kBlock <= ids.size(); at += kBlock) {
        const auto met = four_at(at) | four_at(at + 4) | four_at(at + 8) | four_at(at + 12);
        if ((met[0] | met[1] | met[2] | met[3]) != 0)
            break;
    }
    return std::find(ids.data() + at, ids.data() + ids.size(), id);
}

}  // namespace

std::optional<std::size_t> position_of(std::span<const NodeId> ids, NodeId id)
{
    // Halved by hand, as ids in any order are halved to some place, which is then checked.
    std::size_t low = 0;
    std::size_t high = ids.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (ids[middle] < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < ids.size() && ids[low] == id)
        return low;
    const NodeId* place = find_id(ids, id);
    if (place == ids.data() + ids.size())
        return std::nullopt;
    return static_cast<std::size_t>(place - ids.data());
}

NodeId first_heading_child(const Document& doc, NodeId id)
{
    for (const NodeId child : doc.get(id).children)
        if (is_heading_kind(doc.get(child).kind))
            return child;
    return kNoNode;
}

}  // namespace quorvel

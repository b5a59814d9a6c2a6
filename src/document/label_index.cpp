#include "document/label_index.h"

#include <algorithm>
#include <ranges>

#include "foundation/text.h"
#include "foundation/vector_room.h"

namespace quorvel {

LabelIndex::Hash LabelIndex::hash_of(std::string_view label) const
{
    // FNV-1a over the bytes, lowered where case does not count: one pass, and no lowered copy made.
    Hash hash = 2166136261U;
    for (const char c : label) {
        hash ^= static_cast<unsigned char>(rule_.ignores_case ? ascii_lower(c) : c);
        hash *= 16777619U;
    }
    return hash;
}

bool LabelIndex::holds(NodeView node) const
{
    return node.kind == rule_.kind && !(rule_.skips_empty && node.label().empty());
}

/// Takes out the entry of the node at `index` as the table last read held it, if it held one.
void LabelIndex::forget(std::size_t index)
{
    const NodeTable& read = seen_.table;
    if (index >= read.size() || !holds(read[index]))
        return;
    const Entry entry{hash_of(read[index].label()), static_cast<Place>(index)};
    const auto found = std::ranges::lower_bound(entries_, entry);
    if (found != entries_.end() && *found == entry) {
        entries_.erase(found);
        ++changes_;
    }
}

void LabelIndex::catch_up(const Document& doc)
{
    const NodeTable& nodes = doc.nodes;
    if (nodes.stamp() == seen_.table.stamp() && nodes.size() == seen_.table.size())
        return;
    // A first reading, or one of another document, gathers the nodes and sorts them once; an edit's few
    // changes go into their places.
    std::vector<Entry> added;
    nodes.differences(seen_.table, [&](std::size_t index) {
        forget(index);
        if (index < nodes.size() && holds(nodes[index]))
            added.push_back({hash_of(nodes[index].label()), static_cast<Place>(index)});
        return true;
    });
    if (!added.empty())
        ++changes_;
    if (added.size() > 8) {
        entries_.insert(entries_.end(), added.begin(), added.end());
        std::ranges::sort(entries_);
    } else {
        for (const Entry& entry : added)
            entries_.insert(std::ranges::lower_bound(entries_, entry), entry);
    }
    if (entries_.capacity() > 2 * entries_.size() + 64)
        trim_room(entries_);
    seen_.table = nodes;
}

NodeId LabelIndex::find(const Document& doc, std::string_view label) const
{
    const Hash hash = hash_of(label);
    for (auto at = std::ranges::lower_bound(entries_, Entry{hash, 0});
         at != entries_.end() && at->first == hash; ++at) {
        if (at->second >= doc.nodes.size())
            continue;
        const NodeView node = doc.nodes[at->second];
        if (rule_.ignores_case ? equals_ci(node.label(), label) : node.label().view() == label)
            return node.id;
    }
    return kNoNode;
}

}  // namespace quorvel

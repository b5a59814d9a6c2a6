#include "layout/height_hints.h"

#include <atomic>

namespace quorvel {

void HeightHints::clear()
{
    hints_.clear();
    seen_.clear();
}

void HeightHints::forget(const Document& doc, NodeId id)
{
    for (; doc.has(id); id = doc.get(id).parent) {
        if (id <= hints_.size())
            (*this)[id] = {};
    }
}

std::uint64_t HeightHints::next_measurement()
{
    static std::atomic<std::uint64_t> latest{0};
    return latest.fetch_add(1, std::memory_order_relaxed) + 1;
}

float HeightHints::height(NodeId id) const
{
    return id - 1 < hints_.size() ? static_cast<float>(hints_[id - 1].advance) : 0;
}

void HeightHints::refresh(const Document& doc, const Conditions& conditions)
{
    if (conditions != conditions_)
        clear();
    conditions_ = conditions;
    if (!empty() && doc.stamp() == document_stamp_)
        return;
    document_stamp_ = doc.stamp();

    const std::size_t known = hints_.size();
    hints_.resize(doc.nodes.size());
    doc.nodes.catch_up(seen_, [&](std::size_t index) {
        // A new node needs no notice of its own: linking it changed its parent.
        if (index < known)
            forget_changed(doc, static_cast<NodeId>(index + 1));
    });
}

void HeightHints::forget_changed(const Document& doc, NodeId id)
{
    forget(doc, id);
    // The items of a list share the width of their markers.
    const Node& node = doc.get(id);
    if (node.kind != NodeKind::List)
        return;
    for (NodeId item : node.children) {
        if (doc.has(item))
            (*this)[item] = {};
    }
}

}  // namespace quorvel

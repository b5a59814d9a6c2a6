#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// One pass over a node and all below it in document order, without recursion. Bad ids are passed over.
///
///     TreeWalk walk(doc, doc.root);
///     for (const NodeView node : walk)
///         if (!node.expanded)
///             walk.skip_children();
///
/// The loop may edit nodes and append children; it must not remove or reorder those it has passed.
class TreeWalk {
public:
    class Iterator {
    public:
        using value_type = NodeView;
        using difference_type = std::ptrdiff_t;

        explicit Iterator(TreeWalk& walk) : walk_(&walk) {}

        NodeView operator*() const { return walk_->doc_->get(walk_->current_); }
        NodeTable::Iterator::Arrow operator->() const { return {**this}; }
        Iterator& operator++()
        {
            walk_->advance();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return walk_->current_ == kNoNode; }

    private:
        TreeWalk* walk_;
    };

    TreeWalk(const Document& doc, NodeId top) : doc_(&doc), current_(doc.has(top) ? top : kNoNode) {}
    TreeWalk(const Document&& doc, NodeId top) = delete;

    Iterator begin() { return Iterator(*this); }
    std::default_sentinel_t end() const { return {}; }

    /// Leaves out everything below the current node.
    void skip_children() { skip_children_ = true; }

    /// How far the current node lies below the top, which is at depth 0.
    std::size_t depth() const { return ancestors_.size(); }

private:
    struct Ancestor {
        NodeId id = kNoNode;
        std::size_t next_child = 0;
    };

    void advance();

    const Document* doc_;
    NodeId current_;
    bool skip_children_ = false;
    std::vector<Ancestor> ancestors_;
};

/// The nearest node of this kind above `id`, or `kNoNode`.
NodeId nearest_ancestor(const Document& doc, NodeId id, NodeKind kind);

/// `id` itself if it is of this kind, else its nearest ancestor that is, or `kNoNode`.
NodeId self_or_ancestor(const Document& doc, NodeId id, NodeKind kind);

/// The first child of `id` that is of this kind, or `kNoNode`.
NodeId first_child_of_kind(const Document& doc, NodeId id, NodeKind kind);

/// Whether `id` is `top` or lies below it.
bool is_at_or_under(const Document& doc, NodeId id, NodeId top);

/// The lowest node that both are at or under, or `kNoNode`.
NodeId common_ancestor(const Document& doc, NodeId a, NodeId b);

/// Where `id` stands among `ids`, if it does: found by halving where they ascend, as the children that a file
/// was read into do, however many, and else by reading them in turn.
std::optional<std::size_t> position_of(std::span<const NodeId> ids, NodeId id);

/// The position of a node among its parent's children, if a parent lists it.
std::optional<std::size_t> child_index(const Document& doc, NodeId id);

/// The first child of `id` that is a heading of either kind, or `kNoNode`.
NodeId first_heading_child(const Document& doc, NodeId id);

}  // namespace quorvel

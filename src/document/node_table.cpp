#include "document/node_table.h"

#include <atomic>
#include <utility>

namespace quorvel {
namespace {

/// Each thread draws stamps from a block of its own, so that a write seldom touches the shared counter.
Stamp new_stamp()
{
    constexpr Stamp kBlockSize = Stamp{1} << 16;
    static std::atomic<Stamp> next_block{kBlockSize};
    thread_local Stamp next = 0;

    if (next % kBlockSize == 0)
        next = next_block.fetch_add(kBlockSize, std::memory_order_relaxed);
    return next++;
}

}  // namespace

NodeTable::NodeTable(NodeTable&& other) noexcept
    : branches_(std::move(other.branches_)), size_(std::exchange(other.size_, 0)),
      latest_stamp_(std::exchange(other.latest_stamp_, 0))
{
}

NodeTable& NodeTable::operator=(NodeTable other) noexcept
{
    branches_ = std::move(other.branches_);
    size_ = other.size_;
    latest_stamp_ = other.latest_stamp_;
    return *this;
}

Node& NodeTable::edit(std::size_t index)
{
    Branch& branch = branches_[index / kNodesPerBranch].write();
    Leaf& leaf = branch.leaves[index / kNodesPerLeaf % kLeavesPerBranch].write();
    latest_stamp_ = new_stamp();
    leaf.stamps[index % kNodesPerLeaf] = latest_stamp_;
    leaf.stamp = latest_stamp_;
    branch.stamp = latest_stamp_;
    return leaf.nodes[index % kNodesPerLeaf];
}

Node& NodeTable::append()
{
    if (size_ == branches_.size() * kNodesPerBranch)
        branches_.emplace_back();
    // A slot past the end holds a default node: the table never shrinks, and a leaf is made full of them.
    Node& node = edit(size_);
    ++size_;
    return node;
}

}  // namespace quorvel

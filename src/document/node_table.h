#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "document/copy_on_write.h"
#include "document/node.h"

namespace quorvel {

/// Names one state of one thing, in whichever document and on whichever thread: equal stamps mean equal
/// contents. 0 is the stamp of nothing.
using Stamp = std::uint64_t;

/// The nodes of a document, in the order of their creation.
///
/// They hang from a shallow tree whose pieces copies share, so a copy costs one pointer for every 4096
/// nodes, and the first write to a node after it clones only that node and the two pieces above it.
/// Appending moves no node.
class NodeTable {
public:
    class Iterator;

    NodeTable() = default;
    NodeTable(const NodeTable&) = default;
    NodeTable(NodeTable&& other) noexcept;
    NodeTable& operator=(NodeTable other) noexcept;
    ~NodeTable() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Node& operator[](std::size_t index) const { return record(index).node; }
    Iterator begin() const;
    Iterator end() const;

    /// The node at `index`, shared with no copy and newly stamped.
    Node& edit(std::size_t index);

    /// Adds a default node at the end.
    Node& append();

    Stamp stamp(std::size_t index) const { return record(index).stamp; }

    /// The stamp of the latest write to any node.
    Stamp stamp() const { return latest_stamp_; }

private:
    struct Record {
        Stamp stamp = 0;
        Node node;
    };

    static constexpr std::size_t kFanOut = 64;
    static constexpr std::size_t kNodesPerBranch = kFanOut * kFanOut;
    using Leaf = std::array<CopyOnWrite<Record>, kFanOut>;
    using Branch = std::array<CopyOnWrite<Leaf>, kFanOut>;

    const Record& record(std::size_t index) const
    {
        const Branch& branch = *branches_[index / kNodesPerBranch];
        const Leaf& leaf = *branch[index / kFanOut % kFanOut];
        return *leaf[index % kFanOut];
    }

    std::vector<CopyOnWrite<Branch>> branches_;
    std::size_t size_ = 0;
    Stamp latest_stamp_ = 0;
};

/// Reads the nodes in order, and stays valid while nodes are edited or appended.
class NodeTable::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    using pointer = const Node*;
    using reference = const Node&;

    Iterator() = default;
    Iterator(const NodeTable& table, std::size_t index) : table_(&table), index_(index) {}

    const Node& operator*() const { return (*table_)[index_]; }
    const Node* operator->() const { return &**this; }
    Iterator& operator++()
    {
        ++index_;
        return *this;
    }
    Iterator operator++(int) { return {*table_, index_++}; }
    bool operator==(const Iterator&) const = default;

private:
    const NodeTable* table_ = nullptr;
    std::size_t index_ = 0;
};

inline NodeTable::Iterator NodeTable::begin() const
{
    return {*this, 0};
}

inline NodeTable::Iterator NodeTable::end() const
{
    return {*this, size_};
}

}  // namespace quorvel

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/copy_on_write.h"
#include "document/copy_on_write_of_two.h"
#include "document/node.h"
#include "document/packed_nodes.h"

namespace quorvel {

/// Names one state of one thing, in whichever document and on whichever thread: equal stamps mean equal
/// contents. 0 is the stamp of nothing.
using Stamp = std::uint64_t;

struct SeenStamps;

/// The nodes of a document, in the order of their creation.
///
/// They hang from a shallow tree whose pieces copies share, so a copy costs one pointer for every 2048
/// nodes, and the first write to a node after it clones only the few nodes beside it and the piece above
/// them. Appending moves no node of a table that has not been copied since it was last written. Each piece
/// knows its latest write, which lets a reader skip what is unchanged.
///
/// A piece packed, as a document read from markup is, holds its nodes in the words they use, in an
/// allocation far smaller than a whole piece's; a write makes it whole again, and it stays whole.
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
    /// The node at `index`, for reading until the next write to the table.
    [[gnu::always_inline]] NodeView operator[](std::size_t index) const
    {
        const Piece& piece = this->piece(index);
        const std::size_t slot = index % kNodesPerLeaf;
        if (!piece.holds<PackedLeaf>())
            return {piece.get<Leaf>().nodes[slot], ViewCheck(writes_)};
        return {packed_parts(piece.get<PackedLeaf>().nodes, slot, index), ViewCheck(writes_)};
    }
    /// The id of the node at `index`: its place and one, or `kNoNode` where it was emptied.
    NodeId id(std::size_t index) const
    {
        const Piece& piece = this->piece(index);
        const std::size_t slot = index % kNodesPerLeaf;
        if (!piece.holds<PackedLeaf>())
            return piece.get<Leaf>().nodes[slot].id;
        return piece.get<PackedLeaf>().nodes.made >> slot & 1u ? static_cast<NodeId>(index + 1) : kNoNode;
    }
    /// The kind of the node at `index`, read without the rest of it.
    NodeKind kind(std::size_t index) const
    {
        const Piece& piece = this->piece(index);
        const std::size_t slot = index % kNodesPerLeaf;
        if (!piece.holds<PackedLeaf>())
            return piece.get<Leaf>().nodes[slot].kind;
        return piece.get<PackedLeaf>().nodes.kind(slot);
    }
    /// Whether any node below `size()` is of `kind`, read from the kinds alone, also of nodes emptied or
    /// taken out of the tree.
    bool holds_kind(NodeKind kind) const;
    /// The bytes of the pieces that hold the nodes, whole or packed, with the lists that packed pieces keep
    /// of their nodes' lists, but not those lists' own room.
    std::size_t piece_bytes() const;
    /// Where the piece that holds the node at `index` lies, which the copies that share it share.
    const void* piece_place(std::size_t index) const
    {
        return with_stamps(piece(index), [](const auto& stamps) -> const void* { return &stamps; });
    }
    Iterator begin() const;
    Iterator end() const;

    /// The node at `index`, shared with no copy and newly stamped.
    Node& edit(std::size_t index);

    /// Adds a default node at the end.
    Node& append();

    /// Packs every piece that this table alone holds, which counts as a write: a view read before, and a
    /// reference from `edit`, live no longer. Takes time in proportion to the table.
    void pack();
    /// Packs, as `pack` does, the pieces made since the last packing but the last one and those that hold
    /// the latest node's ancestors, which a reader writes again as it adds to them, in time in proportion to
    /// them. Those left whole are packed by `pack`.
    void pack_recent();

    /// The place of the node with the most runs, the first of them, among those with at least `fewest`,
    /// which is one or more; none where no node has that many. Only the whole pieces are read: packing notes
    /// the most runs it packs, and a packed piece holds what it did when it was packed.
    std::optional<std::size_t> most_runs(std::size_t fewest) const;

    /// That of a node below `size()`.
    Stamp stamp(std::size_t index) const
    {
        return with_stamps(piece(index),
                           [&](const auto& stamps) { return stamps.stamp_of(index % kNodesPerLeaf); });
    }

    /// The stamp of the latest write to any node.
    Stamp stamp() const { return latest_stamp_; }

    /// Calls `changed(index)` for every node whose stamp is not the one in `seen`, new nodes among them, in
    /// order, and then records the table's stamps in `seen`. `seen` may come from any table: stamps name
    /// contents, so the nodes of another document or an earlier state of this one are told apart by them.
    template <typename Changed>
    void catch_up(SeenStamps& seen, Changed changed) const;

    /// Calls `changed(index)` for every node whose stamp differs from its stamp in `other`, and for those
    /// that only one of the two has, in order, while `changed` answers true; answers false if it stopped.
    /// Pieces whose stamps agree are skipped whole, so two states of one document are told apart in time in
    /// proportion to what came between them.
    template <typename Changed>
    bool differences(const NodeTable& other, Changed changed) const;

private:
    /// Nodes are held in the pieces themselves, a few to each, rather than one to an allocation: most nodes
    /// of a long document are small, and an allocation of their own, with its count of owners and the
    /// pointer to it, would cost a third as much again. A write after a copy clones the few beside it.
    static constexpr std::size_t kNodesPerLeaf = 16;
    static constexpr std::size_t kLeavesPerBranch = 128;
    static constexpr std::size_t kNodesPerBranch = kNodesPerLeaf * kLeavesPerBranch;
    /// A piece's stamp is that of the latest write below it, and so names its contents as a node's does.
    /// The nodes' own stamps stay beside the nodes rather than in them, so that a reader catching up reads
    /// no node; each is kept as what it lies from a base of the leaf's, in as few bits as the piece's form
    /// allows, which a long document, with a leaf for every sixteen paragraphs, would otherwise pay for in
    /// megabytes.
    /// A whole piece's, in 32 bits a node: writes land on it, from whichever thread.
    struct LeafStamps {
        /// Of the nodes made, which are the first `live` of the leaf: those past the table's end have none.
        Stamp stamp_of(std::size_t slot) const
        {
            return base + static_cast<Stamp>(std::int64_t{offsets[slot]});
        }
        /// Gives the node in `slot` the stamp `written`, which becomes the leaf's; the first `live` nodes,
        /// `slot` among them, have been made.
        void stamp_write(std::size_t slot, std::size_t live, Stamp written);

        Stamp stamp = 0;
        Stamp base = 0;
        std::array<std::int32_t, kNodesPerLeaf> offsets{};
    };
    /// A packed piece's, in 16 bits a node, each what it lies from the piece's own stamp, which is then the
    /// base as well: its nodes were written close together, as a reader writes them, and a piece whose
    /// stamps lie further apart stays whole.
    struct PackedStamps {
        Stamp stamp_of(std::size_t slot) const
        {
            return stamp + static_cast<Stamp>(std::int64_t{offsets[slot]});
        }

        Stamp stamp = 0;
        std::array<std::int16_t, kNodesPerLeaf> offsets{};
    };
    /// The stamps of the first `live` nodes in the packed form, if they lie close enough together.
    static std::optional<PackedStamps> packed_stamps(const LeafStamps& stamps, std::size_t live);
    static LeafStamps whole_stamps(const PackedStamps& stamps);

    /// A piece whose nodes are whole, as writes find them, in the piece's own allocation.
    struct Leaf : LeafStamps {
        // Provided, so that a new leaf is made member by member rather than cleared whole first: each of its
        // nodes is then written once, and a long document makes a leaf for every sixteen of them.
        Leaf() {}

        std::array<Node, kNodesPerLeaf> nodes;
    };
    /// A piece at rest, in a small allocation of its own, which ends with its nodes' room.
    struct PackedLeaf : PackedStamps {
        PackedNodes nodes;
    };
    static_assert(sizeof(PackedLeaf) == sizeof(PackedStamps) + sizeof(PackedNodes),
                  "the nodes' room follows their record");
    static_assert(kNodesPerLeaf == PackedNodes::kCount);
    using Piece = CopyOnWriteOfTwo<Leaf, PackedLeaf>;
    /// The room of the whole piece packed last, which the next piece made takes rather than room of its own:
    /// a reader that packs as it reads then writes every new piece into room that is already at hand. A
    /// copy of the table keeps none, so that it is never shared.
    struct SpareLeaf {
        SpareLeaf() = default;
        SpareLeaf(const SpareLeaf&) {}
        SpareLeaf(SpareLeaf&&) noexcept = default;
        SpareLeaf& operator=(const SpareLeaf&) { return *this; }
        SpareLeaf& operator=(SpareLeaf&&) noexcept = default;
        ~SpareLeaf() = default;

        Piece piece;
    };
    struct Branch {
        Stamp stamp = 0;
        std::array<Piece, kLeavesPerBranch> leaves;
    };

    const Piece& piece(std::size_t index) const
    {
        return branches_[index / kNodesPerBranch]->leaves[index / kNodesPerLeaf % kLeavesPerBranch];
    }
    /// Calls `read` with the stamps of the piece, of whichever form.
    template <typename Read>
    static std::invoke_result_t<Read, const LeafStamps&> with_stamps(const Piece& piece, Read read)
    {
        if (piece.holds<PackedLeaf>())
            return read(static_cast<const PackedStamps&>(piece.get<PackedLeaf>()));
        return read(static_cast<const LeafStamps&>(piece.get<Leaf>()));
    }
    static Stamp piece_stamp(const Piece& piece)
    {
        return with_stamps(piece, [](const auto& stamps) { return stamps.stamp; });
    }

    [[gnu::always_inline]] static NodeView::Parts packed_parts(const PackedNodes& packed, std::size_t slot,
                                                               std::size_t index)
    {
        return {.id = packed.made >> slot & 1u ? static_cast<NodeId>(index + 1) : kNoNode,
                .parent = packed.parent(slot, index + 1),
                .children = packed.children_of(slot),
                .spans = packed.runs_of(slot),
                .kind = packed.kind(slot),
                .expanded = !packed.folded(slot),
                .level = packed.level(slot),
                .attributes = packed.attributes_of(slot)};
    }

    /// Makes the packed piece whose first node lies at `first` a whole one.
    [[gnu::noinline, gnu::cold]] static void open_packed(Piece& piece, std::size_t first);
    /// Makes the empty `piece` a whole one of default nodes in the spare room.
    [[gnu::noinline]] void take_spare(Piece& piece);
    /// The pieces that hold the latest node's ancestors, from the nearest up, those from `first_leaf` on.
    struct OpenPieces {
        std::array<std::size_t, 8> pieces{};
        std::size_t count = 0;

        bool holds(std::size_t number) const
        {
            return std::find(pieces.begin(), pieces.begin() + count, number) != pieces.begin() + count;
        }
    };
    OpenPieces open_pieces(std::size_t first_leaf) const;
    /// Packs the pieces from `first_leaf` to `end_leaf`, but those `open` holds, which stay whole.
    void pack_pieces(std::size_t first_leaf, std::size_t end_leaf, const OpenPieces& open);
    NodeId parent_of(std::size_t index) const
    {
        const Piece& piece = this->piece(index);
        const std::size_t slot = index % kNodesPerLeaf;
        if (!piece.holds<PackedLeaf>())
            return piece.get<Leaf>().nodes[slot].parent;
        return piece.get<PackedLeaf>().nodes.parent(slot, index + 1);
    }

    /// A node's place and its count of runs; of two, the one with more runs, or the first, comes out ahead.
    struct RunsAt {
        std::size_t index = 0;
        std::size_t count = 0;

        bool ahead_of(const RunsAt& other) const
        {
            return count > other.count || (count == other.count && index < other.index);
        }
    };
    /// The one ahead among the nodes of a whole piece whose first lies at `first`, and `best`.
    static RunsAt most_runs_among(const Leaf& leaf, std::size_t first, RunsAt best);

    /// Counts every write, so that debug builds find a view read after one.
    void count_write()
    {
#ifdef QUORVEL_CHECKED_VIEWS
        ++*writes_.count;
#endif
    }

    std::vector<CopyOnWrite<Branch>> branches_;
    std::size_t size_ = 0;
    Stamp latest_stamp_ = 0;
    /// The pieces below this have been packed, or left whole, by `pack` or `pack_recent`.
    std::size_t packed_to_ = 0;
    /// Ahead of every node as it was packed, or it would have been noted instead; while its own piece stays
    /// packed it still holds its runs, and so is ahead of every packed node.
    RunsAt most_packed_runs_;
    SpareLeaf spare_;
    [[no_unique_address]] WriteCount writes_;
};

/// The stamps of a table as a reader last saw them, so that finding what has changed since takes time in
/// proportion to the change rather than to the table. They are kept as the table itself, whose pieces it
/// shares, so that they cost a pointer for every 2048 nodes until the table is written.
struct SeenStamps {
    NodeTable table;

    void clear() { table = {}; }
};

/// Reads the nodes in order, and stays valid while nodes are edited or appended; the views it answers do
/// not.
class NodeTable::Iterator {
public:
    /// What `->` reads through: the view it holds.
    struct Arrow {
        NodeView view;
        const NodeView* operator->() const { return &view; }
    };

    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = NodeView;
    using difference_type = std::ptrdiff_t;
    using pointer = Arrow;
    using reference = NodeView;

    Iterator() = default;
    Iterator(const NodeTable& table, std::size_t index) : table_(&table), index_(index) {}

    NodeView operator*() const { return (*table_)[index_]; }
    Arrow operator->() const { return {**this}; }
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

template <typename Changed>
void NodeTable::catch_up(SeenStamps& seen, Changed changed) const
{
    // Nodes that only the table seen had are gone, and no reader asks about them.
    differences(seen.table, [&](std::size_t index) {
        if (index < size_)
            changed(index);
        return true;
    });
    seen.table = *this;
}

template <typename Changed>
bool NodeTable::differences(const NodeTable& other, Changed changed) const
{
    // A piece that both tables share is the same, which is told without reading it: a long document's
    // pieces lie far apart, and reading the stamp of each would cost a trip to memory.
    const auto same_branch = [](const CopyOnWrite<Branch>& mine, const CopyOnWrite<Branch>& theirs) {
        return mine.shares_with(theirs) || mine->stamp == theirs->stamp;
    };
    const auto same_piece = [](const Piece& mine, const Piece& theirs) {
        return mine.shares_with(theirs) || piece_stamp(mine) == piece_stamp(theirs);
    };
    const std::size_t common = std::min(size_, other.size_);
    for (std::size_t b = 0; b * kNodesPerBranch < size_; ++b) {
        // A branch within the nodes that both have is in both.
        if ((b + 1) * kNodesPerBranch <= common && same_branch(branches_[b], other.branches_[b]))
            continue;
        const Branch& branch = *branches_[b];
        const std::size_t node_end = std::min(size_, (b + 1) * kNodesPerBranch);
        for (std::size_t l = b * kLeavesPerBranch; l * kNodesPerLeaf < node_end; ++l) {
            const Piece& piece = branch.leaves[l % kLeavesPerBranch];
            const std::size_t leaf_end = std::min(node_end, (l + 1) * kNodesPerLeaf);
            if (leaf_end <= common && same_piece(piece, other.branches_[b]->leaves[l % kLeavesPerBranch]))
                continue;
            const bool went_on = with_stamps(piece, [&](const auto& leaf) {
                for (std::size_t index = l * kNodesPerLeaf; index < leaf_end; ++index) {
                    if ((index >= common || other.stamp(index) != leaf.stamp_of(index % kNodesPerLeaf)) &&
                        !changed(index))
                        return false;
                }
                return true;
            });
            if (!went_on)
                return false;
        }
    }
    for (std::size_t index = size_; index < other.size_; ++index)
        if (!changed(index))
            return false;
    return true;
}

inline NodeTable::Iterator NodeTable::begin() const
{
    return {*this, 0};
}

inline NodeTable::Iterator NodeTable::end() const
{
    return {*this, size_};
}

}  // namespace quorvel

#include "document/node_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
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

/// What `stamp` lies from `base`, where 32 bits hold it.
std::optional<std::int32_t> offset_from(Stamp base, Stamp stamp)
{
    const auto offset = static_cast<std::int64_t>(stamp - base);
    if (offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(offset);
}

}  // namespace

void NodeTable::LeafStamps::stamp_write(std::size_t slot, std::size_t live, Stamp written)
{
    stamp = written;
    if (const std::optional<std::int32_t> offset = offset_from(base, written)) {
        offsets[slot] = *offset;
        return;
    }
    // A stamp far from the base, from a thread whose block lies far or long after the leaf's first, moves
    // the base to it. A node whose stamp lies too far from the new base is given a fresh one: that tells a
    // reader the node changed when it did not, which costs it a look and is never wrong, whereas two contents
    // under one stamp would be.
    const Stamp old_base = std::exchange(base, written);
    bool far = false;
    for (std::size_t other = 0; other < live; ++other) {
        const std::optional<std::int32_t> offset =
            offset_from(base, old_base + static_cast<Stamp>(std::int64_t{offsets[other]}));
        far |= other != slot && !offset;
        offsets[other] = offset.value_or(0);
    }
    offsets[slot] = 0;
    // Fresh stamps drawn one after another lie close together, unless other threads drew billions between.
    // The written node's is drawn last, as it is the leaf's.
    while (far) {
        far = false;
        std::array<Stamp, kNodesPerLeaf> fresh{};
        for (std::size_t other = 0; other < live; ++other)
            fresh[other] = new_stamp();
        stamp = base = new_stamp();
        for (std::size_t other = 0; other < live; ++other) {
            const std::optional<std::int32_t> offset = offset_from(base, fresh[other]);
            far |= other != slot && !offset;
            offsets[other] = offset.value_or(0);
        }
        offsets[slot] = 0;
    }
}

std::optional<NodeTable::PackedStamps> NodeTable::packed_stamps(const LeafStamps& stamps, std::size_t live)
{
    // Measured from the piece's own stamp, whatever base the whole piece kept them from. The nodes' offsets
    // lie from one base, so the lowest and the highest tell whether every one fits, and each moves by the
    // same step.
    std::int32_t least = live == 0 ? 0 : stamps.offsets[0];
    std::int32_t most = least;
    for (std::size_t slot = 1; slot < live; ++slot) {
        least = std::min(least, stamps.offsets[slot]);
        most = std::max(most, stamps.offsets[slot]);
    }
    PackedStamps packed{.stamp = stamps.stamp};
    const auto step = static_cast<std::int64_t>(stamps.base - stamps.stamp);
    const auto fits = [](std::int64_t offset) {
        return offset >= std::numeric_limits<std::int16_t>::min() &&
               offset <= std::numeric_limits<std::int16_t>::max();
    };
    if (live != 0 && (!fits(step + least) || !fits(step + most)))
        return std::nullopt;
    for (std::size_t slot = 0; slot < live; ++slot)
        packed.offsets[slot] = static_cast<std::int16_t>(step + stamps.offsets[slot]);
    return packed;
}

NodeTable::LeafStamps NodeTable::whole_stamps(const PackedStamps& stamps)
{
    LeafStamps whole;
    whole.stamp = stamps.stamp;
    whole.base = stamps.stamp;
    std::ranges::copy(stamps.offsets, whole.offsets.begin());
    return whole;
}

NodeTable::NodeTable(NodeTable&& other) noexcept
    : branches_(std::move(other.branches_)), size_(std::exchange(other.size_, 0)),
      latest_stamp_(std::exchange(other.latest_stamp_, 0)), packed_to_(std::exchange(other.packed_to_, 0)),
      most_packed_runs_(std::exchange(other.most_packed_runs_, {})), spare_(std::move(other.spare_)),
      writes_(std::move(other.writes_))
{
}

NodeTable& NodeTable::operator=(NodeTable other) noexcept
{
    branches_ = std::move(other.branches_);
    size_ = other.size_;
    latest_stamp_ = other.latest_stamp_;
    packed_to_ = other.packed_to_;
    most_packed_runs_ = other.most_packed_runs_;
    spare_ = std::move(other.spare_);
    count_write();
    return *this;
}

std::size_t NodeTable::piece_bytes() const
{
    std::size_t bytes = 0;
    for (std::size_t first = 0; first < size_; first += kNodesPerLeaf) {
        const Piece& held = piece(first);
        if (!held.holds<PackedLeaf>()) {
            bytes += sizeof(Leaf);
            continue;
        }
        const PackedNodes& packed = held.get<PackedLeaf>().nodes;
        bytes += sizeof(PackedLeaf) + packed.room_bytes();
    }
    return bytes;
}

void NodeTable::open_packed(Piece& piece, std::size_t first)
{
    Piece whole;
    Leaf& leaf = whole.write<Leaf>();
    static_cast<LeafStamps&>(leaf) = whole_stamps(piece.get<PackedLeaf>());
    // Nodes that a copy shares are copied out, and the copy keeps its packed piece.
    if (piece.sole())
        unpack_nodes(piece.sole_value<PackedLeaf>().nodes, leaf.nodes, first);
    else
        unpack_nodes(piece.get<PackedLeaf>().nodes, leaf.nodes, first);
    piece = std::move(whole);
}

Node& NodeTable::edit(std::size_t index)
{
    count_write();
    Branch& branch = branches_[index / kNodesPerBranch].write();
    Piece& piece = branch.leaves[index / kNodesPerLeaf % kLeavesPerBranch];
    const std::size_t first = index - index % kNodesPerLeaf;
    if (piece.holds<PackedLeaf>()) [[unlikely]]
        open_packed(piece, first);
    Leaf& leaf = piece.write<Leaf>();
    leaf.stamp_write(index % kNodesPerLeaf, std::min(std::max(size_, index + 1) - first, kNodesPerLeaf),
                     new_stamp());
    latest_stamp_ = leaf.stamp;
    branch.stamp = latest_stamp_;
    return leaf.nodes[index % kNodesPerLeaf];
}

Node& NodeTable::append()
{
    if (size_ == branches_.size() * kNodesPerBranch)
        branches_.emplace_back();
    // The first node of a piece makes the piece, in the spare room where there is some.
    if (size_ % kNodesPerLeaf == 0 && spare_.piece) [[unlikely]] {
        Piece& piece =
            branches_[size_ / kNodesPerBranch].write().leaves[size_ / kNodesPerLeaf % kLeavesPerBranch];
        if (!piece)
            take_spare(piece);
    }
    // A slot past the end holds a default node: the table never shrinks, and a leaf is made full of them.
    Node& node = edit(size_);
    ++size_;
    return node;
}

void NodeTable::take_spare(Piece& piece)
{
    piece = std::move(spare_.piece);
    Leaf& leaf = piece.write<Leaf>();
    // Its nodes gave their lists to the packed piece, and are made default again as a new leaf's are.
    static_cast<LeafStamps&>(leaf) = LeafStamps{};
    for (Node& node : leaf.nodes) {
        std::destroy_at(&node);
        std::construct_at(&node);
    }
}

bool NodeTable::holds_kind(NodeKind kind) const
{
    // The pieces of a long document lie apart, each a trip to memory: those a few pieces ahead are asked for
    // while these are read, so that the trips overlap rather than follow one another.
    constexpr std::size_t kAhead = 8;
    const auto kinds_of = [](const Piece& held) -> const void* {
        if (held.holds<PackedLeaf>())
            return &held.get<PackedLeaf>().nodes.kinds;
        return &held.get<Leaf>().nodes;
    };
    const std::size_t pieces = (size_ + kNodesPerLeaf - 1) / kNodesPerLeaf;
    for (std::size_t number = 0; number < pieces; ++number) {
        if (number + kAhead < pieces)
            __builtin_prefetch(kinds_of(piece((number + kAhead) * kNodesPerLeaf)));
        const std::size_t first = number * kNodesPerLeaf;
        const std::size_t live = std::min(size_ - first, kNodesPerLeaf);
        const Piece& held = piece(first);
        for (std::size_t slot = 0; slot < live; ++slot) {
            const NodeKind made = held.holds<PackedLeaf>() ? held.get<PackedLeaf>().nodes.kind(slot)
                                                           : held.get<Leaf>().nodes[slot].kind;
            if (made == kind)
                return true;
        }
    }
    return false;
}

void NodeTable::pack()
{
    count_write();
    pack_pieces(0, (size_ + kNodesPerLeaf - 1) / kNodesPerLeaf, {});
}

void NodeTable::pack_recent()
{
    // The last piece is left whole, as the next nodes made go into it. A reader often writes a node again
    // once the blocks after it are read, as a figure's when it closes, so the few pieces before those last
    // packed are looked at again: whole nodes left in them would stay in memory among the packed ones.
    constexpr std::size_t kLookedAtAgain = 8;
    const std::size_t last = size_ / kNodesPerLeaf;
    if (packed_to_ >= last)
        return;
    count_write();
    const std::size_t first = packed_to_ - std::min(packed_to_, kLookedAtAgain);
    pack_pieces(first, last, open_pieces(first));
}

NodeTable::OpenPieces NodeTable::open_pieces(std::size_t first_leaf) const
{
    // A reader adds each block to a section or a list that it holds open, the latest node's ancestors: a
    // piece of one packed now would be opened again by the next node made in it. A reader makes a parent
    // before its children, so the walk up ends at the first ancestor before the pieces looked at.
    OpenPieces open;
    std::size_t index = size_ - 1;
    for (std::size_t step = 0; size_ != 0 && step < open.pieces.size(); ++step) {
        const NodeId parent = parent_of(index);
        if (parent == kNoNode || parent > index || (parent - 1) / kNodesPerLeaf < first_leaf)
            break;
        index = parent - 1;
        open.pieces[open.count++] = index / kNodesPerLeaf;
    }
    return open;
}

void NodeTable::pack_pieces(std::size_t first_leaf, std::size_t end_leaf, const OpenPieces& open)
{
    for (std::size_t number = first_leaf; number < end_leaf; ++number) {
        if (open.holds(number))
            continue;
        // A piece shared with a copy stays as it is, which the copy holds too, rather than be held twice.
        CopyOnWrite<Branch>& held = branches_[number / kLeavesPerBranch];
        // A piece packed already, as most of those looked at again are, is told by its address alone,
        // without a trip to its room.
        if (!held->leaves[number % kLeavesPerBranch].holds<Leaf>() || !held.sole())
            continue;
        Piece& piece = held.write().leaves[number % kLeavesPerBranch];
        const std::size_t first = number * kNodesPerLeaf;
        if (!piece.sole() || !packs(piece.get<Leaf>().nodes, first))
            continue;
        const std::optional<ParentWays> parents = parent_ways(piece.get<Leaf>().nodes, first);
        if (!parents)
            continue;
        const std::optional<PackedStamps> stamps =
            packed_stamps(piece.get<Leaf>(), std::min(size_ - first, kNodesPerLeaf));
        if (!stamps)
            continue;
        Leaf& leaf = piece.write<Leaf>();
        // Made in place and filled, with its nodes' room after it.
        Piece packed;
        PackedLeaf& made = packed.make_with_room(room_bytes_for(leaf.nodes));
        static_cast<PackedStamps&>(made) = *stamps;
        const MostRuns most = pack_nodes(leaf.nodes, *parents, made.nodes);
        if (const RunsAt here{first + most.slot, most.count}; here.ahead_of(most_packed_runs_))
            most_packed_runs_ = here;
        spare_.piece = std::exchange(piece, std::move(packed));
    }
    packed_to_ = std::max(packed_to_, end_leaf);
}

NodeTable::RunsAt NodeTable::most_runs_among(const Leaf& leaf, std::size_t first, RunsAt best)
{
    // The slots past the table's end hold default nodes, which have none.
    std::size_t most = 0;
    std::size_t at = 0;
    for (std::size_t slot = 0; slot < kNodesPerLeaf; ++slot)
        if (const std::size_t runs = leaf.nodes[slot].spans.size(); runs > most) {
            most = runs;
            at = slot;
        }
    const RunsAt here{first + at, most};
    return here.ahead_of(best) ? here : best;
}

std::optional<std::size_t> NodeTable::most_runs(std::size_t fewest) const
{
    // The node noted while packing stands for every packed one where its piece is still packed and it still
    // holds as many runs; otherwise a packed piece may hold the most, and every piece is read.
    const RunsAt noted = most_packed_runs_;
    const bool stands =
        noted.count < fewest || (noted.index < size_ && piece(noted.index).holds<PackedLeaf>() &&
                                 (*this)[noted.index].spans.size() == noted.count);
    RunsAt best = stands && noted.count >= fewest ? noted : RunsAt{};
    for (std::size_t first = 0; first < size_; first += kNodesPerLeaf) {
        const Piece& held = piece(first);
        if (!held.holds<PackedLeaf>()) {
            best = most_runs_among(held.get<Leaf>(), first, best);
        } else if (!stands) {
            for (std::size_t index = first; index < std::min(size_, first + kNodesPerLeaf); ++index)
                if (const RunsAt here{index, (*this)[index].spans.size()}; here.ahead_of(best))
                    best = here;
        }
    }
    return best.count >= fewest ? std::optional(best.index) : std::nullopt;
}

}  // namespace quorvel

#include "document/packed_nodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t kCount = PackedNodes::kCount;

std::uint16_t bit(std::size_t slot)
{
    return static_cast<std::uint16_t>(1u << slot);
}

/// Whether a node's list of this kind is whole wherever its bytes are copied: it reaches its room, its text
/// and its attributes through words that point at nothing within the list, and nothing points back at it,
/// as its move, which copies those words and leaves the list it moved from empty, shows. Nor does a member
/// after it in a node lie in its last bytes, which copying them would overwrite.
template <typename List>
constexpr bool kMovesAsBytes = [] {
    struct Beside {
        [[no_unique_address]] List list;
        char after;
    };
    return sizeof(Beside) > sizeof(List) && std::is_nothrow_default_constructible_v<List>;
}();
static_assert(kMovesAsBytes<NodeIds> && kMovesAsBytes<InlineSpans> &&
              kMovesAsBytes<RareFields<NodeAttributes>>);

/// Moves the list of each node with a bit in `holding` into room for them that begins at `room`, and leaves
/// the node's empty, as their moves would: each by copying its bytes over room that holds no list yet and
/// making the node's empty again, as a long table packs a run for every cell, and moving them one by one
/// would cost more than the runs themselves.
template <typename List, typename Member>
void move_lists(std::array<Node, kCount>& nodes, Member member, std::uint16_t holding, std::byte* room)
{
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        if (!PackedNodes::holds(holding, slot))
            continue;
        List& from = nodes[slot].*member;
        std::memcpy(static_cast<void*>(room), static_cast<const void*>(&from), sizeof(List));
        std::construct_at(&from);
        room += sizeof(List);
    }
}

/// The form in which a piece keeps these levels, as `PackedNodes` names them: none in the room where each
/// is 0 or 1, which the kinds then tell.
std::uintptr_t levels_form(const std::array<std::int16_t, kCount>& levels)
{
    if (std::ranges::all_of(levels, [](std::int16_t level) { return level == 0 || level == 1; }))
        return 0;
    const bool small =
        std::ranges::all_of(levels, [](std::int16_t level) { return level >= 0 && level <= 15; });
    return small ? PackedNodes::kSmallLevels : PackedNodes::kWholeLevels;
}

void write_levels(const std::array<std::int16_t, kCount>& levels, std::uintptr_t form, std::byte* room)
{
    if (form == PackedNodes::kWholeLevels) {
        std::memcpy(room, levels.data(), sizeof(levels));
        return;
    }
    if (form != PackedNodes::kSmallLevels)
        return;
    std::uint64_t small = 0;
    for (std::size_t slot = 0; slot < kCount; ++slot)
        small |= static_cast<std::uint64_t>(levels[slot]) << (slot * 4);
    std::memcpy(room, &small, sizeof(small));
}

}  // namespace

template <typename Each>
void PackedNodes::for_each_list(Each each) const
{
    for (std::size_t ids = 0; ids < count(with_children); ++ids)
        each(std::type_identity<NodeIds>(), children_at() + ids * kWord);
    for (std::size_t fields = 0; fields < count(with_attributes); ++fields)
        each(std::type_identity<RareFields<NodeAttributes>>(), attributes_at() + fields * kWord);
    for (std::size_t run = 0; run < count(with_runs); ++run)
        each(std::type_identity<InlineSpans>(), runs_at() + run * kRunBytes);
}

void PackedNodes::free_room() noexcept
{
    if (room() == nullptr)
        return;
    for_each_list(
        [&]<typename List>(std::type_identity<List>, std::size_t at) { std::destroy_at(&list<List>(at)); });
    ::operator delete(room());
    room_ = 0;
}

PackedNodes::PackedNodes(const PackedNodes& other)
    : far_parents(other.far_parents), parent_ways(other.parent_ways), kinds(other.kinds), made(other.made),
      with_children(other.with_children), with_runs(other.with_runs), with_attributes(other.with_attributes)
{
    if (other.room() == nullptr)
        return;
    const std::size_t levels = levels_bytes(other.room_ & kLevelsForm);
    auto* room = static_cast<std::byte*>(::operator new(other.room_bytes()));
    std::byte* const lists = room + levels;
    if (!takes_places(lists)) {
        ::operator delete(room);
        throw std::bad_alloc();
    }
    std::memcpy(room, other.room(), levels);
    // Each list is made as a copy of the other's; where one cannot be, those made are ended again.
    std::size_t made_lists = 0;
    try {
        other.for_each_list([&]<typename List>(std::type_identity<List>, std::size_t at) {
            std::construct_at(reinterpret_cast<List*>(lists + at), other.list<List>(at));
            ++made_lists;
        });
    } catch (...) {
        other.for_each_list([&]<typename List>(std::type_identity<List>, std::size_t at) {
            if (made_lists != 0) {
                --made_lists;
                std::destroy_at(std::launder(reinterpret_cast<List*>(lists + at)));
            }
        });
        ::operator delete(room);
        throw;
    }
    const std::uintptr_t places = other.room_ & ((std::uintptr_t{1} << kListsShift) - 1);
    room_ = reinterpret_cast<std::uintptr_t>(lists) << kListsShift | places;
}

PackedNodes::PackedNodes(PackedNodes&& other) noexcept
    : far_parents(other.far_parents), parent_ways(other.parent_ways), kinds(other.kinds), made(other.made),
      with_children(other.with_children), with_runs(other.with_runs), with_attributes(other.with_attributes),
      room_(std::exchange(other.room_, 0))
{
    other.with_children = other.with_runs = other.with_attributes = 0;
}

PackedNodes& PackedNodes::operator=(PackedNodes other) noexcept
{
    far_parents = other.far_parents;
    parent_ways = other.parent_ways;
    kinds = other.kinds;
    made = other.made;
    std::swap(with_children, other.with_children);
    std::swap(with_runs, other.with_runs);
    std::swap(with_attributes, other.with_attributes);
    std::swap(room_, other.room_);
    return *this;
}

PackedNodes::~PackedNodes()
{
    free_room();
}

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

std::optional<ParentWays> parent_ways(const std::array<Node, kCount>& nodes, std::size_t first)
{
    ParentWays found;
    std::size_t far = 0;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const NodeId parent = nodes[slot].parent;
        // A parent after its node lies a step back of more than any id, and is kept as a far one.
        const auto step = static_cast<NodeId>(first + slot + 1) - parent;
        if (step - 1 < PackedNodes::kFurthestStep) {
            found.ways[slot] = static_cast<std::uint8_t>(PackedNodes::kFarParents - 1 + step);
            continue;
        }
        const auto kept = std::find(found.far.begin(), found.far.begin() + far, parent);
        if (kept == found.far.begin() + far) {
            if (far == found.far.size())
                return std::nullopt;
            found.far[far++] = parent;
        }
        found.ways[slot] = static_cast<std::uint8_t>(kept - found.far.begin());
    }
    return found;
}

std::optional<MostRuns> pack_nodes(std::array<Node, kCount>& nodes, const ParentWays& parents,
                                   PackedNodes& packed)
{
    packed.far_parents = parents.far;
    packed.parent_ways = parents.ways;
    std::array<std::int16_t, kCount> packed_levels{};
    MostRuns most;
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        const Node& node = nodes[slot];
        packed_levels[slot] = static_cast<std::int16_t>(node.level);
        packed.kinds[slot] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(node.kind) |
                                                       (node.expanded ? 0 : PackedNodes::kFolded));
        if (node.id != kNoNode)
            packed.made |= bit(slot);
        const std::size_t count = node.spans.size();
        if (count > most.count)
            most = {slot, count};
        if (!node.children.empty())
            packed.with_children |= bit(slot);
        if (count != 0)
            packed.with_runs |= bit(slot);
        if (!node.attributes.at_defaults())
            packed.with_attributes |= bit(slot);
    }
    const std::uintptr_t levels = levels_form(packed_levels);
    if (levels == 0)
        for (std::size_t slot = 0; slot < kCount; ++slot)
            if (packed_levels[slot] == 1)
                packed.kinds[slot] |= PackedNodes::kLevelOne;
    const PackedNodes::Places places = packed.counted_places();
    packed.room_ = 0;
    if (const std::size_t bytes = PackedNodes::levels_bytes(levels) + places.runs +
                                  PackedNodes::count(packed.with_runs) * PackedNodes::kRunBytes;
        bytes != 0) {
        auto* room = static_cast<std::byte*>(::operator new(bytes));
        std::byte* const lists = room + PackedNodes::levels_bytes(levels);
        if (!PackedNodes::takes_places(lists)) {
            ::operator delete(room);
            return std::nullopt;
        }
        packed.room_ = PackedNodes::room_word(lists, levels, places);
        write_levels(packed_levels, levels, room);
        move_lists<InlineSpans>(nodes, &Node::spans, packed.with_runs, lists + packed.runs_at());
        move_lists<RareFields<NodeAttributes>>(nodes, &Node::attributes, packed.with_attributes,
                                               lists + packed.attributes_at());
        move_lists<NodeIds>(nodes, &Node::children, packed.with_children, lists + packed.children_at());
    }
    return most;
}

void unpack_nodes(PackedNodes& packed, std::array<Node, kCount>& nodes, std::size_t first)
{
    for (std::size_t slot = 0; slot < kCount; ++slot) {
        Node& node = nodes[slot];
        node.id = packed.made & bit(slot) ? static_cast<NodeId>(first + slot + 1) : kNoNode;
        node.parent = packed.parent(slot, first + slot + 1);
        node.level = packed.level(slot);
        node.kind = packed.kind(slot);
        node.expanded = !packed.folded(slot);
        using Packed = PackedNodes;
        if (Packed::holds(packed.with_children, slot))
            node.children = std::move(packed.list<NodeIds>(
                packed.children_at() + Packed::place(packed.with_children, slot) * Packed::kWord));
        if (Packed::holds(packed.with_runs, slot))
            node.spans = std::move(packed.list<InlineSpans>(
                packed.runs_at() + Packed::place(packed.with_runs, slot) * Packed::kRunBytes));
        if (Packed::holds(packed.with_attributes, slot))
            node.attributes = std::move(packed.list<RareFields<NodeAttributes>>(
                packed.attributes_at() + Packed::place(packed.with_attributes, slot) * Packed::kWord));
    }
    packed = PackedNodes{};
}

}  // namespace quorvel

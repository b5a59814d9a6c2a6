#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

/// Where the keys average at least this many items each, the items are dealt out to them.
inline constexpr std::size_t kItemsPerKeyDealt = 8;

/// The numbers 0 to `count` - 1 in the order of their keys, by `before`, those of one key in their own order,
/// as a stable sort puts them. `key(number)` answers a floating-point number, of which 0 and -0 are one key.
/// Where the keys take few values, as the baselines of a table's lines or the widths of a column's cells do,
/// the numbers are dealt out to them in order rather than sorted.
template <typename KeyOf, typename Before>
std::vector<std::uint32_t> stable_order(std::uint32_t count, KeyOf key, Before before)
{
    using Key = decltype(key(std::uint32_t{0}));
    static_assert(std::floating_point<Key>);
    using Bits = std::conditional_t<sizeof(Key) == 8, std::uint64_t, std::uint32_t>;
    const auto bits = [](Key value) { return std::bit_cast<Bits>(static_cast<Key>(value + Key{0})); };
    const auto mixed = [](Bits value) {
        const auto wide = static_cast<std::uint64_t>(value);
        return static_cast<std::size_t>((wide ^ wide >> 29) * 0x9E3779B97F4A7C15ULL);
    };
    std::vector<std::uint32_t> order(count);
    std::unordered_map<Bits, std::uint32_t, decltype(mixed)> keys(0, mixed);
    for (std::uint32_t number = 0; number < count && keys.size() * kItemsPerKeyDealt <= count; ++number)
        ++keys[bits(key(number))];
    if (keys.size() * kItemsPerKeyDealt > count) {
        for (std::uint32_t number = 0; number < count; ++number)
            order[number] = number;
        std::ranges::stable_sort(order, before, key);
        return order;
    }
    std::vector<std::pair<Key, std::uint32_t>> firsts;
    firsts.reserve(keys.size());
    for (const auto& [value, items] : keys)
        firsts.emplace_back(std::bit_cast<Key>(value), items);
    std::ranges::sort(firsts, before, &std::pair<Key, std::uint32_t>::first);
    std::uint32_t first = 0;
    for (auto& [value, items] : firsts)
        keys[bits(value)] = std::exchange(first, first + items);
    for (std::uint32_t number = 0; number < count; ++number)
        order[keys[bits(key(number))]++] = number;
    return order;
}

/// Moves each item of a list to its place in `order`, which names the item that each place takes, one round
/// of places at a time, so that no second list is made; `order` is used up.
template <typename Item>
void put_in_order(std::vector<Item>& list, std::vector<std::uint32_t>& order)
{
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        Item first = std::move(list[start]);
        std::uint32_t place = start;
        for (std::uint32_t from = order[place]; from != start; from = order[place]) {
            list[place] = std::move(list[from]);
            order[place] = place;
            place = from;
        }
        list[place] = std::move(first);
        order[place] = place;
    }
}

}  // namespace quorvel

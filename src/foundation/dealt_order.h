#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

/// Where the keys average at least this many items each, the items are dealt out to them.
inline constexpr std::size_t kItemsPerKeyDealt = 8;

/// A number for each of a few keys, told apart by their bits: a table of the keys' places, twice as long as
/// they are many, where a key is looked for from the place that the high bits of its hash name, and the
/// keys and their numbers in the order they came.
template <std::unsigned_integral Bits>
class NumberOfKeys {
public:
    std::uint32_t& operator[](Bits key)
    {
        for (std::size_t place = first_place(key);; place = (place + 1) & (places_.size() - 1)) {
            const std::uint32_t held = places_[place];
            if (held == 0)
                return add(key, place);
            if (keys_[held - 1] == key)
                return numbers_[held - 1];
        }
    }

    std::size_t size() const { return keys_.size(); }
    Bits key(std::size_t index) const { return keys_[index]; }
    std::uint32_t number(std::size_t index) const { return numbers_[index]; }

private:
    static constexpr unsigned kFirstShift = 6;

    std::size_t first_place(Bits key) const
    {
        const auto wide = static_cast<std::uint64_t>(key);
        return static_cast<std::size_t>(((wide ^ wide >> 29) * 0x9E3779B97F4A7C15ULL) >> (64 - shift_));
    }

    std::uint32_t& add(Bits key, std::size_t place)
    {
        if (2 * (keys_.size() + 1) > places_.size()) {
            grow();
            return (*this)[key];
        }
        keys_.push_back(key);
        numbers_.push_back(0);
        places_[place] = static_cast<std::uint32_t>(keys_.size());
        return numbers_.back();
    }

    void grow()
    {
        ++shift_;
        places_.assign(std::size_t{1} << shift_, 0);
        for (std::size_t index = 0; index < keys_.size(); ++index) {
            std::size_t place = first_place(keys_[index]);
            while (places_[place] != 0)
                place = (place + 1) & (places_.size() - 1);
            places_[place] = static_cast<std::uint32_t>(index + 1);
        }
    }

    unsigned shift_ = kFirstShift;
    std::vector<std::uint32_t> places_ = std::vector<std::uint32_t>(std::size_t{1} << kFirstShift, 0);
    std::vector<Bits> keys_;
    std::vector<std::uint32_t> numbers_;
};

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
    std::vector<std::uint32_t> order(count);
    NumberOfKeys<Bits> keys;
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
    for (std::size_t index = 0; index < keys.size(); ++index)
        firsts.emplace_back(std::bit_cast<Key>(keys.key(index)), keys.number(index));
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

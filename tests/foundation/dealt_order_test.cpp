#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dealt_order.h"

namespace quorvel {
namespace {

/// The order that a stable sort of the numbers by their keys gives.
template <typename Key, typename Before>
std::vector<std::uint32_t> sorted_order(const std::vector<Key>& keys, Before before)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::ranges::stable_sort(order, before, [&](std::uint32_t number) { return keys[number]; });
    return order;
}

/// Keys of a few values, 0 and -0 among them, where they are dealt out, or of many, where they are sorted.
template <typename Key>
std::vector<Key> some_keys(std::mt19937& random, std::size_t count, std::uint32_t values)
{
    std::uniform_int_distribution<std::uint32_t> pick(0, values - 1);
    std::vector<Key> keys(count);
    for (Key& key : keys) {
        const std::uint32_t value = pick(random);
        key = value == 0 ? Key{-0.0} : static_cast<Key>(value) * Key{0.25} - Key{3};
    }
    return keys;
}

template <typename Key>
void check_orders(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
    for (const std::uint32_t values : {1u, 2u, 13u, 200u, 100'000u}) {
        const std::vector<Key> keys = some_keys<Key>(random, count, values);
        const auto key = [&](std::uint32_t number) { return keys[number]; };
        const auto size = static_cast<std::uint32_t>(count);
        EXPECT_EQ(stable_order(size, key, std::less<>{}), sorted_order(keys, std::less<>{}))
            << "seed " << seed << ", " << values << " values";
        EXPECT_EQ(stable_order(size, key, std::greater<>{}), sorted_order(keys, std::greater<>{}))
            << "seed " << seed << ", " << values << " values";
        // The keys put in that order where they lie are the keys sorted, each with its number.
        std::vector<std::pair<Key, std::uint32_t>> numbered;
        for (std::uint32_t number = 0; number < size; ++number)
            numbered.emplace_back(keys[number], number);
        std::vector<std::pair<Key, std::uint32_t>> sorted = numbered;
        std::ranges::stable_sort(sorted, std::greater<>{}, &std::pair<Key, std::uint32_t>::first);
        std::vector<std::uint32_t> order = stable_order(size, key, std::greater<>{});
        put_in_order(numbered, order);
        EXPECT_EQ(numbered, sorted) << "seed " << seed << ", " << values << " values";
    }
}

TEST(StableOrder, IsTheOrderOfAStableSortWhetherTheKeysTakeFewValuesOrMany)
{
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        check_orders<double>(seed);
        check_orders<float>(seed);
    }
}

}  // namespace
}  // namespace quorvel

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/vector_room.h"
#include "layout/sparse_array.h"

namespace quorvel {
namespace {

void expect_same(const SparseArray<int>& values, const std::map<std::size_t, int>& expected, std::size_t end,
                 const std::string& order)
{
    ASSERT_EQ(values.size(), expected.size()) << order;
    for (std::size_t index = 0; index < end; ++index) {
        const int* value = values.find(index);
        const auto held = expected.find(index);
        if (held == expected.end())
            EXPECT_EQ(value, nullptr) << order << ", index " << index;
        else if (value == nullptr)
            ADD_FAILURE() << order << ", no value at " << index;
        else
            EXPECT_EQ(*value, held->second) << order << ", index " << index;
    }
    // And a walk of them meets each once, in the order of the indices.
    std::vector<std::pair<std::size_t, int>> met;
    values.for_each([&](std::size_t index, int value) { met.emplace_back(index, value); });
    EXPECT_TRUE(std::ranges::equal(met, expected, [](const auto& a, const auto& b) {
        return a.first == b.first && a.second == b.second;
    })) << order;
}

TEST(SparseArray, HoldsWhatWasPutAtEachIndexInAnyOrder)
{
    constexpr std::size_t kEnd = 2000;
    std::vector<std::size_t> rising;
    for (std::size_t index = 3; index < kEnd; index += index % 7 == 0 ? 1 : 5)
        rising.push_back(index);
    std::vector<std::size_t> falling(rising.rbegin(), rising.rend());
    std::vector<std::size_t> shuffled = rising;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(29));
    // Parents after their children, as when a tree is summed: the blocks that move leave holes behind.
    std::vector<std::size_t> nested;
    for (std::size_t parent = 0; parent < kEnd; parent += 40) {
        for (std::size_t child = parent + 1; child < parent + 40; child += 3)
            nested.push_back(child);
        nested.push_back(parent);
    }
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> orders = {
        {"rising", rising}, {"falling", falling}, {"shuffled", shuffled}, {"nested", nested}};
    for (const auto& [order, indices] : orders) {
        SparseArray<int> values;
        std::map<std::size_t, int> expected;
        for (const std::size_t index : indices) {
            EXPECT_EQ(values.insert(index), 0) << order;
            values.insert(index) = static_cast<int>(index) * 3 + 1;
            expected[index] = static_cast<int>(index) * 3 + 1;
        }
        expect_same(values, expected, kEnd + 70, order);
        // Written again, also through `find`, the values stay where they are.
        for (const std::size_t index : indices)
            *values.find(index) += 1;
        for (auto& [index, value] : expected)
            ++value;
        expect_same(values, expected, kEnd + 70, order + ", written again");
        values.clear();
        expect_same(values, {}, kEnd + 70, order + ", cleared");
    }
}

TEST(SparseArray, TakesEachParentAfterItsChildrenInTheRoomOfItsValuesAlone)
{
    // Trees of every shape that a reader makes, summed with each parent after its children: tables of a
    // few rows, sections of a heading, and a long flow whose holders now and then cross a block's end. A
    // parent whose children lie in the next block moves those few up one, rather than its block to the end.
    std::mt19937 random(73);
    for (int tree = 0; tree < 40; ++tree) {
        SparseArray<int> values;
        std::map<std::size_t, int> expected;
        std::size_t next = 0;
        const auto put = [&](std::size_t index) {
            values.insert(index) = static_cast<int>(index) + 7;
            expected[index] = static_cast<int>(index) + 7;
        };
        while (next < 3000) {
            const std::size_t parent = next++;
            const std::size_t rows = random() % 4;
            for (std::size_t row = 0; row < rows; ++row) {
                const std::size_t id = next++;
                next += random() % 5;  // Cells, which hold nothing and have no value.
                put(id);
            }
            if (rows != 0 || random() % 2 == 0)
                put(parent);
        }
        expect_same(values, expected, next + 70, "tree " + std::to_string(tree));
        EXPECT_EQ(values.left_behind(), 0u) << "tree " << tree;
        values.shrink();
        EXPECT_LE(values.room(), expected.size() + 2 * spare_room_for(expected.size(), 256))
            << "tree " << tree;
        // Later values here and there, after a block has moved, still land where they belong.
        for (int step = 0; step < 200; ++step)
            put(random() % next);
        expect_same(values, expected, next + 70, "tree " + std::to_string(tree) + ", written after");
    }
}

TEST(SparseArray, ForgetsWhatIsErasedAndTakesNewValuesAfter)
{
    // Runs of values in rising order, single ones and erasures, in small ranges where each block is now
    // the last, now emptied, now one that gains a value before the last.
    for (unsigned seed = 0; seed < 400; ++seed) {
        std::mt19937 random(seed);
        const std::size_t end = 50 + random() % 900;
        SparseArray<int> values;
        std::map<std::size_t, int> expected;
        for (int step = 0; step < 60; ++step) {
            const std::size_t index = random() % end;
            switch (random() % 4) {
            case 0:
                values.erase(index);
                expected.erase(index);
                break;
            case 1:
                for (std::size_t next = index; next < index + 20; next += 1 + random() % 3)
                    values.insert(next) = expected[next] = step;
                break;
            default: values.insert(index) = expected[index] = step;
            }
        }
        expect_same(values, expected, end + 70, "seed " + std::to_string(seed));
    }

    // Erasing and putting back in turn, here and there, in blocks that are last and blocks that are not.
    constexpr std::size_t kEnd = 700;
    std::mt19937 random(41);
    SparseArray<int> values;
    std::map<std::size_t, int> expected;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t index = random() % kEnd;
        if (random() % 3 == 0) {
            values.erase(index);
            expected.erase(index);
        } else {
            values.insert(index) = step;
            expected[index] = step;
        }
    }
    expect_same(values, expected, kEnd + 70, "erased and put back");
    // The block that ends the values loses its last one, then the block before it loses one of its own, and
    // then the first takes a value again.
    SparseArray<int> ends;
    ends.insert(3) = 1;
    ends.insert(5) = 2;
    ends.insert(200) = 3;
    ends.erase(200);
    ends.erase(5);
    ends.insert(201) = 4;
    ends.insert(7) = 5;
    expect_same(ends, {{3, 1}, {201, 4}, {7, 5}}, 300, "ends");
}

TEST(SparseArray, GrowsAfterATrimIntoTheRoomItKept)
{
    // A long document's sums, trimmed once the tree is summed and after holes are closed; then the values
    // that letters here and there add, each moving its block to the end. Trimmed to the values alone, the
    // first of them copied every value into room twice as large.
    for (const std::size_t count : {std::size_t{500}, std::size_t{20'000}, std::size_t{300'000}}) {
        SparseArray<int> values;
        std::map<std::size_t, int> expected;
        for (std::size_t index = 0; index < 2 * count; index += 2)
            values.insert(index) = expected[index] = static_cast<int>(index);
        values.shrink();
        std::mt19937 random(static_cast<unsigned>(count));
        for (int closed = 0; closed < 2; ++closed) {
            const std::size_t room = values.room();
            EXPECT_LE(room, values.size() + 2 * spare_room_for(values.size(), 256)) << count;
            for (int letter = 0; letter < 4; ++letter) {
                const std::size_t index = 2 * (random() % count) + 1;
                values.insert(index) = expected[index] = letter;
                EXPECT_EQ(values.room(), room) << count << ", letter " << letter;
            }
            // Enough blocks moved that their holes are closed, which trims again.
            while (values.left_behind() != 0) {
                const std::size_t index = 2 * (random() % count) + 1;
                values.insert(index) = expected[index] = -1;
            }
        }
        expect_same(values, expected, 2 * count + 70, std::to_string(count));
    }
}

}  // namespace
}  // namespace quorvel

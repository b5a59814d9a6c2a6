#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/compact_vector.h"

namespace quorvel {
namespace {

/// Long enough that no string fits in the string itself, so that a moved or dropped one shows.
std::string word(std::uint32_t number)
{
    return "a word longer than a string holds in itself, " + std::to_string(number);
}

TEST(CompactVector, DoesWhatAStandardVectorDoesAfterEveryChange)
{
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> expected;
        CompactVector<std::string> vector;
        for (int change = 0; change < 200; ++change) {
            const std::size_t size = expected.size();
            const std::size_t at = size == 0 ? 0 : random() % (size + 1);
            const std::uint32_t number = random();
            switch (random() % 9) {
            case 0:
            case 1:
                expected.push_back(word(number));
                vector.push_back(word(number));
                break;
            case 2:
                expected.insert(expected.begin() + at, word(number));
                vector.insert(vector.begin() + at, word(number));
                break;
            case 3:
                // An element of its own, which a move of the elements must not lose before it is copied.
                if (size > 0) {
                    expected.insert(expected.begin() + at, expected[number % size]);
                    vector.insert(vector.begin() + at, vector[number % size]);
                    expected.push_back(expected.front());
                    vector.push_back(vector.front());
                }
                break;
            case 4:
                if (at < size) {
                    const std::size_t end = at + number % (size - at + 1);
                    expected.erase(expected.begin() + at, expected.begin() + end);
                    vector.erase(vector.begin() + at, vector.begin() + end);
                }
                break;
            case 5: {
                const std::size_t from = size == 0 ? 0 : number % size;
                const std::size_t count = (size - from) / 2;
                std::vector<std::string> copy(expected.begin() + from, expected.begin() + from + count);
                expected.insert(expected.begin() + at, copy.begin(), copy.end());
                vector.insert(vector.begin() + at, vector.begin() + from, vector.begin() + from + count);
                break;
            }
            case 6:
                expected.resize(number % (size + 3));
                vector.resize(number % (size + 3));
                break;
            case 7: {
                // Copies and moves keep the elements, and leave the source of a move empty.
                CompactVector<std::string> copy = vector;
                vector = std::move(copy);
                EXPECT_TRUE(copy.empty());
                vector.shrink_to_fit();
                EXPECT_EQ(vector.capacity(), vector.size());
                break;
            }
            case 8: {
                // Read in from moved elements, as a reader's runs are, over those it holds, with room for
                // them or without.
                std::vector<std::string> words;
                while (words.size() < number % (size + 4))
                    words.push_back(word(random()));
                expected = words;
                vector.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
                break;
            }
            }
            ASSERT_EQ(vector, expected) << "round " << round << ", change " << change;
        }
    }
}

TEST(CompactVector, TakesTwoWordsAndNoMoreRoomThanItIsGiven)
{
    static_assert(sizeof(CompactVector<std::uint64_t>) == 2 * sizeof(void*));
    std::vector<std::string> words = {word(1), word(2), word(3)};
    CompactVector<std::string> moved;
    moved.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    EXPECT_EQ(moved.capacity(), 3u);
    EXPECT_EQ(moved.back(), word(3));

    CompactVector<std::uint64_t> ids = {1, 2, 3};
    ids.clear();
    EXPECT_EQ(ids.capacity(), 3u);
    ids.shrink_to_fit();
    EXPECT_EQ(ids.capacity(), 0u);
    EXPECT_EQ(ids.data(), nullptr);
    EXPECT_EQ(erase(ids, 7), 0u);
    ids = {7, 1, 7};
    EXPECT_EQ(erase(ids, 7), 2u);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1}));
}

}  // namespace
}  // namespace quorvel

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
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

/// An element of either kind: one that owns room of its own, or plain bytes, whose room grows where it lies.
template <class Element>
Element element(std::uint32_t number)
{
    if constexpr (std::is_same_v<Element, std::string>)
        return word(number);
    else
        return number;
}

/// Every form, all room elsewhere, room for one in place and room elsewhere that copies share from a few
/// elements on, of both kinds of element, and elements of half a word held in the vector's own word.
template <class Vector>
class EveryCompactVector : public testing::Test {
};
using CompactVectors = testing::Types<CompactVector<std::string>, CompactVector<std::string, 1>,
                                      CompactVector<std::string, 0, 5>, CompactVector<std::uint64_t>,
                                      CompactVector<std::uint64_t, 1>, CompactVector<std::uint64_t, 0, 5>,
                                      CompactVector<std::uint32_t, 1>, CompactVector<std::uint32_t, 1, 5>>;
TYPED_TEST_SUITE(EveryCompactVector, CompactVectors);

TYPED_TEST(EveryCompactVector, DoesWhatAStandardVectorDoesAfterEveryChange)
{
    using Vector = TypeParam;
    using Element = typename Vector::value_type;
    const auto word = element<Element>;
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        std::vector<Element> expected;
        Vector vector;
        // A copy taken now and then, which no later change to the vector may reach, nor its own changes the
        // vector.
        Vector copy;
        std::vector<Element> copied;
        for (int change = 0; change < 200; ++change) {
            const std::size_t size = expected.size();
            const std::size_t at = size == 0 ? 0 : random() % (size + 1);
            // Now and then a number that reads as a tag or an address where two are held in one word.
            constexpr std::uint32_t kTagLike[] = {0, 1, 2, 3, 8, 16};
            const std::uint32_t number =
                random() % 4 == 0 ? kTagLike[random() % std::size(kTagLike)] : random();
            switch (random() % 10) {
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
                std::vector<Element> copy(expected.begin() + from, expected.begin() + from + count);
                expected.insert(expected.begin() + at, copy.begin(), copy.end());
                vector.insert(vector.begin() + at, vector.begin() + from, vector.begin() + from + count);
                break;
            }
            case 6:
                expected.resize(number % (size + 3));
                vector.resize(number % (size + 3));
                break;
            case 7: {
                // Copies and moves keep the elements, and leave the source of a move empty. Room that a copy
                // shares is not shrunk, so the copy of before goes first.
                copy = {};
                copied.clear();
                Vector moved = vector;
                vector = std::move(moved);
                EXPECT_TRUE(moved.empty());
                if (number % 2 == 0) {
                    vector.shrink_to_fit();
                    EXPECT_EQ(vector.capacity(), std::max<std::size_t>(vector.size(), Vector{}.capacity()));
                }
                copy = vector;
                copied = expected;
                // Either of the two goes on changing, the copy as much as the vector it was made from.
                if (number % 4 < 2) {
                    std::swap(copy, vector);
                    ASSERT_EQ(copy, copied);
                }
                break;
            }
            case 9: {
                // Swapped with another, of elements in place or elsewhere, and back.
                Vector other;
                for (std::uint32_t count = number % 3; count > 0; --count)
                    other.push_back(word(count));
                const Vector before = other;
                vector.swap(other);
                ASSERT_EQ(other, expected);
                ASSERT_EQ(vector, before);
                vector.swap(other);
                break;
            }
            case 8: {
                // Read in from moved elements, as a reader's runs are, over those it holds, with room for
                // them or without.
                std::vector<Element> words;
                while (words.size() < number % (size + 4))
                    words.push_back(word(random()));
                expected = words;
                vector.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
                break;
            }
            }
            ASSERT_EQ(vector, expected) << "round " << round << ", change " << change;
            ASSERT_EQ(copy, copied) << "round " << round << ", change " << change;
        }
    }
}

TEST(CompactVector, TakesOneWordAndNoMoreRoomThanItIsGiven)
{
    static_assert(sizeof(CompactVector<std::uint64_t>) == sizeof(void*));
    static_assert(sizeof(CompactVector<std::string, 1>) == sizeof(std::string) + 8);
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

TEST(CompactVector, HoldsOneElementInPlaceAndAsksForRoomOnlyForMore)
{
    CompactVector<std::string, 1> vector;
    EXPECT_EQ(vector.capacity(), 1u);
    const std::string* const place = vector.data();
    vector.push_back(word(1));
    EXPECT_EQ(vector.data(), place);
    EXPECT_EQ(vector.allocated_bytes(), 0u);

    // Room elsewhere holds the counts at its head, and the vector its address and the byte that says so.
    vector.push_back(word(2));
    EXPECT_NE(vector.data(), place);
    EXPECT_EQ(vector.allocated_bytes(), 2 * sizeof(std::uint32_t) + 2 * sizeof(std::string));
    vector.pop_back();
    vector.shrink_to_fit();
    EXPECT_EQ(vector.data(), place);
    EXPECT_EQ(vector.allocated_bytes(), 0u);
    EXPECT_EQ(vector, (std::vector<std::string>{word(1)}));

    // A move takes the element out of its place into the other's.
    CompactVector<std::string, 1> moved(std::move(vector));
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(moved, (std::vector<std::string>{word(1)}));
    vector = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(vector.front(), word(1));

    // Read in from moved elements, one fits in place and two do not.
    std::vector<std::string> words = {word(3)};
    vector.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    EXPECT_EQ(vector.allocated_bytes(), 0u);
    words = {word(4), word(5)};
    vector.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    EXPECT_EQ(vector, (std::vector<std::string>{word(4), word(5)}));

    // Back in place from room for more, and out again by an insertion at the front.
    vector.erase(vector.begin());
    vector.shrink_to_fit();
    EXPECT_EQ(vector.allocated_bytes(), 0u);
    vector.insert(vector.begin(), word(6));
    EXPECT_EQ(vector, (std::vector<std::string>{word(6), word(5)}));
    vector.clear();
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(vector.capacity(), 2u);
}

TEST(CompactVector, HoldsAnElementOfHalfAWordInItsOwnWord)
{
    using Ids = CompactVector<std::uint32_t, 1, 5>;
    static_assert(sizeof(Ids) == sizeof(void*));
    Ids ids;
    EXPECT_TRUE(ids.empty());
    ids.push_back(0xFFFF'FFFE);
    EXPECT_EQ(ids.allocated_bytes(), 0u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0xFFFF'FFFE}));

    // Room elsewhere for more, and back in place once they are gone.
    ids.push_back(2);
    ids.push_back(4);
    EXPECT_NE(ids.allocated_bytes(), 0u);
    ids.erase(ids.begin());
    ids.erase(ids.begin() + 1);
    ids.shrink_to_fit();
    EXPECT_EQ(ids.allocated_bytes(), 0u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2}));

    // One element put in, copied or read in stays in place.
    const std::vector<std::uint32_t> one = {9};
    Ids inserted;
    inserted.insert(inserted.begin(), one.begin(), one.end());
    Ids copied = inserted;
    Ids assigned(one);
    for (const Ids* held : {&inserted, &copied, &assigned}) {
        EXPECT_EQ(*held, one);
        EXPECT_EQ(held->allocated_bytes(), 0u);
    }

    // Copies of a long list share its room, and a write to one leaves the other as it was.
    Ids long_list = {1, 2, 3, 4, 5, 6};
    Ids shared = long_list;
    EXPECT_TRUE(shared.shares_room_with(long_list));
    shared[0] = 7;
    EXPECT_EQ(long_list.front(), 1u);
    shared = copied;
    EXPECT_EQ(shared, one);
    EXPECT_EQ(long_list.size(), 6u);
}

/// Room reserved for more elements than the word holds is where they go, one after another, as a reader
/// reserves a row's cells before it makes them: it is neither given back at the first nor grown at the third.
TEST(CompactVector, KeepsTheRoomReservedForMoreThanItsWordHolds)
{
    const auto fills_its_room = [](auto ids) {
        ids.reserve(5);
        const std::size_t reserved = ids.allocated_bytes();
        EXPECT_NE(reserved, 0u);
        const std::uint32_t* room = std::as_const(ids).data();
        for (std::uint32_t id = 1; id <= 5; ++id) {
            ids.push_back(id);
            EXPECT_EQ(std::as_const(ids).data(), room) << id;
            EXPECT_EQ(ids.allocated_bytes(), reserved) << id;
        }
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    };
    fills_its_room(CompactVector<std::uint32_t, 1>{});
    fills_its_room(CompactVector<std::uint32_t, 1, 64>{});
}

/// A copy that shares a long list's room and is given one more element, as the top of a document that a
/// reader's copy shares is given a block, copies it into room for an eighth more, not twice as much; given
/// many more, it grows as any other, and the list it shared stays as it was.
TEST(CompactVector, CopiesSharedRoomWithASpareEighthToTakeOneMore)
{
    using Ids = CompactVector<std::uint32_t, 1, 5>;
    std::vector<std::uint32_t> expected(800);
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        expected[i] = 2 * i + 1;
    const Ids long_list(expected);
    for (const bool at_end : {true, false}) {
        Ids copy = long_list;
        ASSERT_TRUE(copy.shares_room_with(long_list));
        if (at_end)
            copy.push_back(7);
        else
            copy.insert(copy.cbegin() + 3, 7);
        EXPECT_FALSE(copy.shares_room_with(long_list));
        EXPECT_GE(copy.capacity(), 801u);
        EXPECT_LE(copy.capacity(), 801u + 801u / 8);
        std::vector<std::uint32_t> grown = expected;
        grown.insert(at_end ? grown.end() : grown.begin() + 3, 7);
        for (std::uint32_t more = 0; more < 1000; ++more) {
            copy.push_back(more);
            grown.push_back(more);
        }
        EXPECT_EQ(copy, grown);
        EXPECT_EQ(long_list, expected);
    }
}

TEST(CompactVector, HoldsTwoElementsOfHalfAWordInItsWordWhereTheFirstReadsAsNeitherTagNorAddress)
{
    using Ids = CompactVector<std::uint32_t, 1, 5>;
    // The first of two lies where the tag would: one with no low bit set reads as an address, and the tags
    // of none and one are odd, so those pairs are held elsewhere; any other is held in the word.
    struct Case {
        std::uint32_t first;
        bool in_word;
    };
    for (const Case& pair :
         {Case{2, true}, Case{5, true}, Case{7, true}, Case{0xFFFF'FFFE, true}, Case{0, false},
          Case{1, false}, Case{3, false}, Case{8, false}, Case{0x8000'0000, false}}) {
        SCOPED_TRACE(pair.first);
        const std::vector<std::uint32_t> expected = {pair.first, 3};
        Ids appended;
        appended.push_back(pair.first);
        appended.push_back(3);
        Ids inserted;
        inserted.push_back(3);
        inserted.insert(inserted.begin(), pair.first);
        Ids read_in(expected);
        Ids shrunk = {pair.first, 3, 9};
        shrunk.pop_back();
        shrunk.shrink_to_fit();
        const Ids copied = appended;
        for (const Ids* ids : std::array<const Ids*, 5>{&appended, &inserted, &read_in, &shrunk, &copied}) {
            EXPECT_EQ(*ids, expected);
            EXPECT_EQ(ids->allocated_bytes() == 0, pair.in_word);
        }
    }

    // What is written through the elements may not fit in the word: they are moved out first, and the copy
    // that held them too keeps its own.
    Ids ids = {2, 3};
    const Ids copy = ids;
    ids[0] = 8;
    ids.back() = 1;
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{8, 1}));
    EXPECT_EQ(copy, (std::vector<std::uint32_t>{2, 3}));
    std::ranges::fill(ids, 0u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 0}));
    // Down to one, and up to three, from the word.
    Ids lessened = copy;
    lessened.erase(lessened.begin());
    EXPECT_EQ(lessened, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(lessened.allocated_bytes(), 0u);
    Ids grown = copy;
    grown.push_back(5);
    EXPECT_EQ(grown, (std::vector<std::uint32_t>{2, 3, 5}));
    grown.erase(grown.begin() + 2);
    EXPECT_EQ(grown.allocated_bytes(), 0u);
    EXPECT_EQ(grown, copy);
}

// The members after one declared so lie in the rest of its last word, beside the byte that tells what it
// holds.
struct AfterRoomInPlace {
    [[no_unique_address]] CompactVector<std::string, 1> words;
    std::uint8_t small = 7;
    std::int32_t number = -1;
};
static_assert(sizeof(AfterRoomInPlace) == sizeof(CompactVector<std::string, 1>));

TEST(CompactVector, LeavesTheRestOfItsLastWordToTheMembersAfterIt)
{
    // Each step writes the vector, through every form it takes, and must leave its neighbours as they were.
    AfterRoomInPlace record;
    const auto neighbours_kept = [&] { return record.small == 7 && record.number == -1; };
    record.words.push_back(word(1));
    EXPECT_TRUE(neighbours_kept());
    record.words.push_back(word(2));
    EXPECT_TRUE(neighbours_kept());
    AfterRoomInPlace copy = record;
    EXPECT_EQ(copy.words, record.words);
    record.words = std::move(copy.words);
    record.words.pop_back();
    record.words.shrink_to_fit();
    EXPECT_TRUE(neighbours_kept());
    copy.words = record.words;
    record.words.clear();
    record.words = std::move(copy.words);
    EXPECT_EQ(record.words, (std::vector<std::string>{word(1)}));
    EXPECT_TRUE(neighbours_kept());
}

}  // namespace
}  // namespace quorvel

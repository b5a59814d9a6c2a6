#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/chunked_vector.h"
#include "document/node.h"

namespace quorvel {
namespace {

/// Long enough that no string fits in the string itself, so that a moved, dropped or shared one shows.
std::string word(std::uint32_t number)
{
    return "a word longer than a string holds in itself, " + std::to_string(number);
}

/// A word with a flag before it, in a byte whose values past 1 a vector of them tells what it holds in, as a
/// vector of runs does in a run's `display`. Made from a word, it is flagged where the word ends in an odd
/// byte, so that a walk meets both values of the flag held in place.
struct FlaggedWord {
    bool flagged = false;
    std::string text;

    FlaggedWord() = default;
    FlaggedWord(std::string word) : flagged(!word.empty() && word.back() % 2 == 1), text(std::move(word)) {}
    FlaggedWord& operator+=(const char* more)
    {
        text += more;
        return *this;
    }
    bool operator==(const FlaggedWord&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const FlaggedWord& word)
    {
        return out << (word.flagged ? "flagged " : "") << word.text;
    }
};

const std::string& text_of(const std::string& word)
{
    return word;
}
const std::string& text_of(const FlaggedWord& word)
{
    return word.text;
}

}  // namespace

template <>
struct chunked::SpareByte<FlaggedWord> {
    static constexpr bool kHas = true;
    static constexpr std::size_t kAt = 0;
    static constexpr std::uint8_t kFirstFree = 2;
};

namespace {

/// Chunks of four, so that a few dozen elements cross many of them and every way a spine starts and ends.
template <class Element>
using WordsOf = ChunkedVector<Element, 4>;
using Words = WordsOf<std::string>;
static_assert(sizeof(WordsOf<FlaggedWord>) == sizeof(FlaggedWord), "the flag's byte tells what is held");

/// The vector's elements read through every way of reading them: the index, the iterators and a view
/// with its rows.
template <class Element>
void expect_reads_as(const WordsOf<Element>& words, const std::vector<Element>& expected, int step)
{
    ASSERT_EQ(words.size(), expected.size()) << "step " << step;
    ASSERT_EQ(words, expected) << "step " << step;
    const typename WordsOf<Element>::View view = words;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        ASSERT_EQ(words[at], expected[at]) << "step " << step << " at " << at;
        const std::span<const Element> row = view.row_from(at);
        ASSERT_FALSE(row.empty());
        ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + static_cast<std::ptrdiff_t>(at)));
        const std::span<const Element> before = view.row_before(at + 1);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.back(), expected[at]);
    }
    if (!expected.empty()) {
        const std::size_t from = static_cast<std::size_t>(step) % expected.size();
        const typename WordsOf<Element>::View part = view.subspan(from);
        ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + static_cast<std::ptrdiff_t>(from),
                               expected.end()));
    }
}

/// The vector equals one that holds its elements in rooms of its own, and not one that differs in its last.
template <class Element>
void expect_compares_as(const WordsOf<Element>& words, const std::vector<Element>& expected, int step)
{
    WordsOf<Element> apart;
    for (const Element& each : expected)
        apart.push_back(each);
    ASSERT_TRUE(words == apart) << "step " << step;
    if (expected.empty())
        return;
    apart.back() += ".";
    ASSERT_FALSE(words == apart) << "step " << step;
}

template <class Element>
void walk_writes_and_copies()
{
    using Vector = WordsOf<Element>;
    std::mt19937 random(87);
    Vector words;
    std::vector<Element> expected;
    std::vector<std::pair<Vector, std::vector<Element>>> kept;
    for (int step = 0; step < 6000; ++step) {
        const std::uint32_t n = random();
        const std::size_t size = expected.size();
        // Most places of an insertion or an erasure are near the start, in the first few chunks, where one
        // shifts every element after it.
        const std::size_t near_start = n / 16 % (std::min<std::size_t>(size, 13) + 1);
        switch (n % 15) {
        case 0:
        case 1:
        case 2:
            words.push_back(word(n));
            expected.push_back(word(n));
            break;
        case 3:
            if (size > 0) {
                words.pop_back();
                expected.pop_back();
            }
            break;
        case 4:
        case 12: {
            const std::size_t at = n % 15 == 12 ? near_start : n / 16 % (size + 1);
            const std::vector<Element> added(n / 16 % 7, Element(word(n)));
            words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            break;
        }
        case 5:
        case 13:
            if (size > 0) {
                const std::size_t from = n % 15 == 13 ? std::min(near_start, size - 1) : n / 16 % size;
                const std::size_t to = std::min(size, from + n / 256 % 9);
                words.erase(words.begin() + static_cast<std::ptrdiff_t>(from),
                            words.begin() + static_cast<std::ptrdiff_t>(to));
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from),
                               expected.begin() + static_cast<std::ptrdiff_t>(to));
            }
            break;
        case 6:
            if (size > 0) {
                const std::size_t at = n / 16 % size;
                words[at] += "!";
                expected[at] += "!";
                // And at times a stretch from there, written chunk by chunk.
                const std::size_t to = std::min(size, at + n / 256 % 150);
                words.write_rows(at, to, [](std::span<Element> row) {
                    for (Element& each : row)
                        each += "?";
                });
                for (std::size_t each = at; each < to; ++each)
                    expected[each] += "?";
            }
            break;
        case 7: {
            const auto odd = [](const Element& each) {
                const std::string& text = text_of(each);
                return !text.empty() && text.back() % 2 == 1;
            };
            if (n / 16 % 4 == 0) {
                erase_if(words, odd);
                std::erase_if(expected, odd);
            }
            break;
        }
        case 14: {
            // Only the elements of a stretch, as the runs around a caret are tidied.
            const auto ends_in = [&](const Element& each) {
                return text_of(each).ends_with(std::to_string(n % 3));
            };
            const std::size_t from = n / 16 % (size + 1);
            const std::size_t to = std::min(size, from + n / 256 % 40);
            EXPECT_EQ(words.erase_where(from, to, ends_in),
                      static_cast<std::size_t>(
                          std::count_if(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                        expected.begin() + static_cast<std::ptrdiff_t>(to), ends_in)));
            expected.erase(std::remove_if(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                          expected.begin() + static_cast<std::ptrdiff_t>(to), ends_in),
                           expected.begin() + static_cast<std::ptrdiff_t>(to));
            break;
        }
        case 8:
            kept.emplace_back(words, expected);
            if (kept.size() > 6)
                kept.erase(kept.begin());
            break;
        case 9:
            // A kept copy is written, or taken back, as undo and redo do.
            if (!kept.empty()) {
                auto& [copy, copy_expected] = kept[n / 16 % kept.size()];
                if (n / 256 % 2 == 0 && !copy_expected.empty()) {
                    copy.back() = word(n);
                    copy_expected.back() = word(n);
                } else {
                    words = copy;
                    expected = copy_expected;
                }
            }
            break;
        case 10: {
            // Cut short now and then, so that the walk meets long vectors too.
            const std::size_t count = n / 16 % 8 == 0 ? n / 128 % (size + 3) : size + n / 128 % 5;
            words.resize(count);
            expected.resize(count);
            if (n / 256 % 2 == 0)
                words.shrink_to_fit();
            else
                words.reserve(n / 512 % 8);
            break;
        }
        case 11:
            // A stretch of a kept copy, or of the vector itself, added at the end: the chunks that lie whole
            // in it are shared, so that the writes to either after it must each copy the one they reach.
            if (n / 16 % 4 != 0 && !kept.empty()) {
                const auto& [copy, copy_expected] = kept[n / 64 % kept.size()];
                const std::size_t from = n / 256 % (copy_expected.size() + 1);
                const std::size_t to = std::min(copy_expected.size(), from + n / 4096 % 13);
                words.append_shared(copy, from, to);
                expected.insert(expected.end(), copy_expected.begin() + static_cast<std::ptrdiff_t>(from),
                                copy_expected.begin() + static_cast<std::ptrdiff_t>(to));
            } else if (size > 0) {
                const std::size_t from = n / 256 % size;
                const std::size_t to = std::min(size, from + n / 4096 % 13);
                words.append_shared(words, from, to);
                const std::vector<Element> again(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                                 expected.begin() + static_cast<std::ptrdiff_t>(to));
                expected.insert(expected.end(), again.begin(), again.end());
            }
            break;
        default:
            if (n / 16 % 8 == 0) {
                Vector moved(std::move(words));
                words = Vector();
                words = std::move(moved);
            }
            break;
        }
        expect_reads_as(words, expected, step);
        expect_compares_as(words, expected, step);
        for (const auto& [copy, copy_expected] : kept) {
            expect_reads_as(copy, copy_expected, step);
            ASSERT_EQ(words == copy, expected == copy_expected) << "step " << step;
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ChunkedVector, CopiesKeepWhatTheyHeldThroughEveryWriteToAnother)
{
    // A seeded walk of writes to one vector, with copies kept as undo keeps them and written in turn:
    // each must read as the plain vector that was changed alike, whichever chunks they share; so too where
    // a byte of the element held in place tells what the vector holds.
    walk_writes_and_copies<std::string>();
    walk_writes_and_copies<FlaggedWord>();
}

TEST(ChunkedVector, TellsTheRunsThatTwoStatesShareFromTheirChunks)
{
    // A long block after a letter in one of its runs shares every chunk but that run's.
    Words words;
    for (std::uint32_t n = 0; n < 41; ++n)
        words.push_back(word(n));
    for (const std::size_t written : {std::size_t{0}, std::size_t{5}, std::size_t{21}, std::size_t{40}}) {
        Words copy = words;
        EXPECT_EQ(copy.shared_at_start(words), words.size());
        copy[written] += "x";
        const std::size_t start = copy.shared_at_start(words);
        const std::size_t end = copy.shared_at_end(words);
        EXPECT_LE(start, written);
        EXPECT_GT(start + 4, written) << written;
        EXPECT_LT(words.size() - end, written + 5) << written;
        EXPECT_GT(words.size() - end, written) << written;
        EXPECT_FALSE(copy == words);
        copy[written] = words[written];
        EXPECT_TRUE(copy == words);
    }
}

// Views of a vector and of its copy after seeded edits, each from anywhere to anywhere: the elements told
// shared at their starts and before their ends are those that lie in one place, as many as do, counted
// over chunks shared whole, chunks that views begin or end inside, and views that stand a few elements
// apart in one chunk.
TEST(ChunkedVector, TellsHowManyElementsTwoViewsHoldInOnePlace)
{
    const auto in_one_place = [](const Words::View& a, const Words::View& b, bool from_end) {
        std::size_t count = 0;
        while (count < std::min(a.size(), b.size()) &&
               (from_end ? &a[a.size() - 1 - count] == &b[b.size() - 1 - count] : &a[count] == &b[count]))
            ++count;
        return count;
    };
    // The longer vector holds stretches of chunks that are compared many at a time.
    for (const std::uint32_t length : {80u, 1200u})
        for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            std::mt19937 random(seed);
            Words words;
            for (std::uint32_t n = 0; n < length; ++n)
                words.push_back(word(n));
            for (int step = 0; step < 40; ++step) {
                Words copy = words;
                for (std::size_t edits = random() % 3; edits > 0; --edits) {
                    const auto at = static_cast<std::ptrdiff_t>(random() % copy.size());
                    switch (random() % 3) {
                    case 0: copy.insert(copy.begin() + at, word(1000 + step)); break;
                    case 1: copy.erase(copy.begin() + at); break;
                    default: copy[static_cast<std::size_t>(at)] += "x"; break;
                    }
                }
                const Words::View mine = copy;
                const Words::View theirs = words;
                for (int pair = 0; pair < 30; ++pair) {
                    const std::size_t from = random() % mine.size();
                    // Mostly at the same place, or a step or two from it, as the runs of two states are.
                    const std::size_t near = std::min<std::size_t>(
                        theirs.size() - 1, pair % 3 == 0 ? random() % theirs.size() : from + random() % 3);
                    const Words::View a = mine.subspan(from, 1 + random() % (mine.size() - from));
                    const Words::View b = theirs.subspan(near, 1 + random() % (theirs.size() - near));
                    ASSERT_EQ(Words::View::shared_at_start(a, b), in_one_place(a, b, false))
                        << seed << " step " << step << " from " << from << " and " << near;
                    ASSERT_EQ(Words::View::shared_at_end(a, b), in_one_place(a, b, true))
                        << seed << " step " << step << " from " << from << " and " << near;
                }
            }
        }
    // A write in each chunk of a long vector in turn, seen from the whole vectors and from views that stop
    // a few elements past the write.
    Words words;
    for (std::uint32_t n = 0; n < 1200; ++n)
        words.push_back(word(n));
    for (std::size_t at = 0; at < words.size(); at += 3) {
        Words copy = words;
        copy[at] += "x";
        const Words::View mine = copy;
        const Words::View theirs = words;
        const std::size_t past = std::min(at + 5, words.size());
        for (const auto& [a, b] : {std::pair{mine, theirs}, std::pair{mine.first(past), theirs.first(past)},
                                   std::pair{mine.subspan(at / 2), theirs.subspan(at / 2)}}) {
            ASSERT_EQ(Words::View::shared_at_start(a, b), in_one_place(a, b, false)) << "write at " << at;
            ASSERT_EQ(Words::View::shared_at_end(a, b), in_one_place(a, b, true)) << "write at " << at;
        }
    }
}

TEST(ChunkedVector, AnEditNearTheStartLeavesTheChunksAfterItShared)
{
    // A run put in or taken out at the start of a long block, with the state before it kept for undo,
    // writes the chunk or two around it; every later one the two states share.
    Words words;
    for (std::uint32_t n = 0; n < 400; ++n)
        words.push_back(word(n));
    const auto odd_tail = [](const std::string& text) { return text.back() % 2 == 1; };
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{6}, std::size_t{13}}) {
        for (const int edit : {0, 1, 2, 3}) {
            const Words before = words;
            std::vector<std::string> expected(before.begin(), before.end());
            if (edit == 0) {
                words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), word(1000));
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), word(1000));
            } else if (edit == 1) {
                words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (edit == 2) {
                const std::vector<std::string> added(9, word(2000));
                words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), added.begin(),
                                added.end());
            } else {
                words.erase_where(at, at + 3, odd_tail);
                std::erase_if(expected, [&, index = std::size_t{0}](const std::string& text) mutable {
                    const std::size_t place = index++;
                    return place >= at && place < at + 3 && text.back() % 2 == 1;
                });
            }
            ASSERT_EQ(words, expected) << at << " " << edit;
            EXPECT_LT(std::min(words.size(), before.size()) - words.shared_at_end(before), at + 16)
                << at << " " << edit;
            EXPECT_GE(words.shared_at_start(before) + 4, at) << at << " " << edit;
        }
    }
    // A stretch that holds nothing to take out is left as it was, shared.
    const Words before = words;
    EXPECT_EQ(words.erase_where(0, words.size(), [](const std::string& text) { return text.empty(); }), 0u);
    EXPECT_EQ(words.shared_at_start(before), words.size());
}

TEST(ChunkedVector, AChunkAddedAfterAStretchTakenOverLeavesTheSpineWhereItIs)
{
    // A list made again from the one before it takes a long stretch of it over, adds a chunk of its own and
    // takes the rest: the chunk added must not make room for the spine anew, which would copy all of it.
    Words before;
    for (std::uint32_t n = 0; n < 400; ++n)
        before.push_back(word(n));
    Words words;
    words.append_shared(before, 0, 200);
    const std::size_t taken = words.allocated_bytes();
    std::vector<std::string> expected(before.begin(), before.begin() + std::ptrdiff_t{200});
    for (std::uint32_t n = 0; n < 4; ++n) {
        words.push_back(word(1000 + n));
        expected.push_back(word(1000 + n));
    }
    EXPECT_EQ(words.allocated_bytes() - taken, chunked::chunk_bytes<std::string>(4));
    words.append_shared(before, 200, 400);
    expected.insert(expected.end(), before.begin() + std::ptrdiff_t{200}, before.end());
    EXPECT_EQ(words, expected);

    // A short stretch of a long list is given no room for all of that list's chunks.
    Words few;
    few.append_shared(before, 0, 8);
    EXPECT_LE(few.allocated_bytes(),
              chunked::spine_bytes<std::string>(4) + 2 * chunked::chunk_bytes<std::string>(4));
}

TEST(ChunkedVector, KeepsABlocksKindAndLevelBesideItsRuns)
{
    // The node's small fields lie in the last word of the runs: a block of many runs, copied and written
    // as undo does, keeps them.
    static_assert(sizeof(Node) == 64);
    Node node;
    node.kind = NodeKind::Cell;
    node.level = -7;
    node.expanded = false;
    for (std::size_t run = 0; run < 3 * kRunsChunk + 5; ++run)
        node.spans.push_back(InlineSpan{.text = std::to_string(run)});
    const Node copy = node;
    node.spans[kRunsChunk + 1].text = "changed";
    node.spans.erase(node.spans.begin() + 2);
    EXPECT_EQ(copy.spans[kRunsChunk + 1].text.str(), std::to_string(kRunsChunk + 1));
    EXPECT_EQ(copy.spans.size(), 3 * kRunsChunk + 5);
    EXPECT_EQ(node.spans[kRunsChunk].text.str(), "changed");
    EXPECT_EQ(node.kind, NodeKind::Cell);
    EXPECT_EQ(node.level, -7);
    EXPECT_FALSE(node.expanded);
}

TEST(ChunkedVector, RefusesAWritePastItsElementsInEveryWayItHoldsThem)
{
    // Past the elements lies room that holds none: a run's text written there, as on a block of no runs,
    // would never be ended. Each way of holding them has such room: in place, a chunk and a spine.
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{2 * kRunsChunk + 1}}) {
        InlineSpans spans;
        for (std::size_t run = 0; run < count; ++run)
            spans.push_back(InlineSpan{.text = word(static_cast<std::uint32_t>(run))});
        EXPECT_THROW(spans[count], std::out_of_range) << count;
        EXPECT_THROW(spans.at(count), std::out_of_range) << count;
        EXPECT_THROW(*spans.end(), std::out_of_range) << count;
        if (count == 0) {
            EXPECT_THROW(spans.front(), std::out_of_range);
            EXPECT_THROW(spans.back(), std::out_of_range);
            continue;
        }
        spans.back().text.append(word(0));
        EXPECT_EQ(spans.back().text.str(), word(static_cast<std::uint32_t>(count - 1)) + word(0)) << count;
    }
}

}  // namespace
}  // namespace quorvel

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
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

/// Chunks of four, so that a few dozen elements cross many of them and every way a spine starts and ends.
using Words = ChunkedVector<std::string, 4>;

/// The vector's elements read through every way of reading them: the index, the iterators and a view
/// with its rows.
void expect_reads_as(const Words& words, const std::vector<std::string>& expected, int step)
{
    ASSERT_EQ(words.size(), expected.size()) << "step " << step;
    ASSERT_EQ(words, expected) << "step " << step;
    const Words::View view = words;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        ASSERT_EQ(words[at], expected[at]) << "step " << step << " at " << at;
        const std::span<const std::string> row = view.row_from(at);
        ASSERT_FALSE(row.empty());
        ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + static_cast<std::ptrdiff_t>(at)));
        const std::span<const std::string> before = view.row_before(at + 1);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.back(), expected[at]);
    }
    if (!expected.empty()) {
        const std::size_t from = static_cast<std::size_t>(step) % expected.size();
        const Words::View part = view.subspan(from);
        ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + static_cast<std::ptrdiff_t>(from),
                               expected.end()));
    }
}

TEST(ChunkedVector, CopiesKeepWhatTheyHeldThroughEveryWriteToAnother)
{
    // A seeded walk of writes to one vector, with copies kept as undo keeps them and written in turn:
    // each must read as the plain vector that was changed alike, whichever chunks they share.
    std::mt19937 random(87);
    Words words;
    std::vector<std::string> expected;
    std::vector<std::pair<Words, std::vector<std::string>>> kept;
    for (int step = 0; step < 4000; ++step) {
        const std::uint32_t n = random();
        const std::size_t size = expected.size();
        switch (n % 12) {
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
        case 4: {
            const std::size_t at = n / 16 % (size + 1);
            const std::vector<std::string> added(n / 16 % 7, word(n));
            words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            break;
        }
        case 5:
            if (size > 0) {
                const std::size_t from = n / 16 % size;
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
            }
            break;
        case 7: {
            const auto odd = [](const std::string& text) { return !text.empty() && text.back() % 2 == 1; };
            if (n / 16 % 4 == 0) {
                erase_if(words, odd);
                std::erase_if(expected, odd);
            }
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
            const std::size_t count = n / 16 % (size + 3);
            words.resize(count);
            expected.resize(count);
            if (n / 256 % 2 == 0)
                words.shrink_to_fit();
            else
                words.reserve(n / 512 % 8);
            break;
        }
        default:
            if (n / 16 % 8 == 0) {
                Words moved(std::move(words));
                words = Words();
                words = std::move(moved);
            }
            break;
        }
        expect_reads_as(words, expected, step);
        for (const auto& [copy, copy_expected] : kept)
            expect_reads_as(copy, copy_expected, step);
        if (HasFatalFailure())
            return;
    }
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

}  // namespace
}  // namespace quorvel

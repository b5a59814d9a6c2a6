/*
 * Checks that block and inline kinds and their tag words translate into each other, including
 * words that carry a level and values outside the enums.
 */
#include <gtest/gtest.h>

#include "document/kinds.h"

namespace quorvel {
namespace {

TEST(Kinds, EveryWordReadsBackAsItsKind)
{
    for (int value = 0; value < kNodeKindCount; ++value) {
        const auto kind = static_cast<NodeKind>(value);
        // `value()` throws for an unknown word, so a kind without a readable tag fails the test as
        // well.
        EXPECT_EQ(block_kind(block_tag(kind)).value().kind, kind) << value;
    }
    for (int value = 0; value < kInlineKindCount; ++value) {
        const auto kind = static_cast<InlineKind>(value);
        EXPECT_EQ(inline_kind(inline_tag(kind)), kind) << value;
    }
}

TEST(Kinds, SomeWordsTellTheLevel)
{
    // Level 7 is beyond the heading words: it is written as "h1" and so reads back as 1. A word
    // that tells no level, such as "h" or "ul", reads back as 0.
    const struct {
        NodeKind kind;
        int level;
        const char* tag;
        int level_read_back;
    } cases[] = {
        {NodeKind::NumberedHeading, 6, "h6", 6},
        {NodeKind::NumberedHeading, 7, "h1", 1},
        {NodeKind::Heading, 2, "h", 0},
        {NodeKind::List, 1, "ol", 1},
        {NodeKind::List, 2, "ul", 0},
        {NodeKind::Cell, 1, "th", 1},
    };
    for (const auto& [kind, level, tag, level_read_back] : cases) {
        EXPECT_EQ(block_tag(kind, level), tag);
        EXPECT_EQ(block_kind(tag), (BlockKind{kind, level_read_back})) << tag;
    }
}

TEST(Kinds, UnknownValuesAndWordsNameNothing)
{
    // The count is one past the last kind, so the cast gives a value that no kind has.
    EXPECT_EQ(block_tag(static_cast<NodeKind>(kNodeKindCount)), "");
    EXPECT_FALSE(accepts_inline(static_cast<NodeKind>(kNodeKindCount)));
    EXPECT_EQ(inline_tag(static_cast<InlineKind>(kInlineKindCount)), "");
    EXPECT_FALSE(block_kind("h7"));
    EXPECT_FALSE(inline_kind("p"));
}

}  // namespace
}  // namespace quorvel

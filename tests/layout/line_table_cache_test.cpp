#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/span_text.h"
#include "foundation/utf8.h"
#include "layout/text/line_table_cache.h"

namespace quorvel {
namespace {

using flow::text_edit;
using flow::TextEdit;

/// Bytes that make characters of every length, and also lead bytes without their continuation bytes and
/// continuation bytes without a lead, as a run may hold them.
constexpr std::string_view kBytes[] = {"a",    " ",    "\xC3", "\xA9", "\xE2",
                                       "\x82", "\xAC", "\xF0", "\x9F", "\xFF"};

std::string random_bytes(std::mt19937& random, std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += kBytes[random() % std::size(kBytes)];
    return bytes;
}

/// The characters in the text, as the text itself counts them.
std::ptrdiff_t characters(const SpanText& text)
{
    return static_cast<std::ptrdiff_t>(text.length_up_to(text.size()));
}

/// What the lines after an edit are moved by must be what the texts' own counts say.
void expect_counted_as_the_texts_count(const SpanText& before, const SpanText& now)
{
    const std::optional<TextEdit> edit = text_edit(before, now);
    ASSERT_TRUE(edit);
    const std::size_t before_end = edit->end - static_cast<std::size_t>(edit->bytes_added);
    EXPECT_EQ(edit->bytes_added,
              static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(edit->chars_added, characters(now) - characters(before));
    EXPECT_EQ(now.char_index(edit->from), before.char_index(edit->from));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(now.char_index(edit->end)) - edit->chars_added,
              static_cast<std::ptrdiff_t>(before.char_index(before_end)));
}

TEST(TextEdit, CountsTheCharactersOfAnEditBesideALoneLeadByte)
{
    expect_counted_as_the_texts_count("X\xC3\xA9Y", "X\xC3ZY");
    expect_counted_as_the_texts_count("X\xC3ZY", "X\xC3\xA9Y");
    expect_counted_as_the_texts_count("X\xE2\x82\xACY", "X\xE2\x82ZY");
    expect_counted_as_the_texts_count("XZ\xA9Y", "X\xC3\xA9Y");
}

// Seeded texts with stray lead and continuation bytes on both sides of a seeded edit, short and long
// enough to be held in pieces.
TEST(TextEdit, CountsEveryEditAmongStrayBytesAsTheTextsCountThem)
{
    const struct {
        std::size_t length;
        std::uint32_t seeds;
    } texts[] = {{12, 300}, {200, 300}, {70'000, 60}};
    for (const auto& [length, seeds] : texts) {
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
            std::mt19937 random(seed);
            SpanText before = random_bytes(random, length);
            ASSERT_EQ(before.in_pieces(), length > 1000);
            SpanText now = before;
            const std::size_t at = random() % before.size();
            const std::size_t count = std::min<std::size_t>(random() % 4, before.size() - at);
            now.replace(at, count, random_bytes(random, random() % 4));
            SCOPED_TRACE(testing::Message() << "length " << length << ", seed " << seed);
            if (now != before)
                expect_counted_as_the_texts_count(before, now);
        }
    }
}

}  // namespace
}  // namespace quorvel

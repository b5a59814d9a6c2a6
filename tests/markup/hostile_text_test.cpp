/*
 * Feeds the readers text made to be costly or malformed. For cost, a Pattern builds a text of
 * about the requested size and expect_linear has the reader's work on it checked for linear
 * growth. For malformed input, random strings go through four readers, and each result through
 * four writers, whatever format it came from.
 */
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "format_cases.h"
#include "markup/gemtext.h"
#include "markup/markup.h"
#include "markup/org.h"
#include "markup/plain_text.h"
#include "support/work_growth.h"

namespace quorvel {
namespace {

/// A text of many openers, then as many of a second phrase, then an ending.
struct Pattern {
    std::string_view first;
    std::string_view second{};
    std::string_view ending{};

    // Rounds down to whole repeats: 262144 bytes of [ and ]( give 87381 of each, 262143 bytes,
    // before the leading two and the ending are added. The first and second phrase must not both
    // be empty, or the count divides by zero.
    std::string text(std::size_t bytes) const
    {
        const std::size_t count = bytes / (first.size() + second.size());
        return concat({"a ", repeated(first, count), repeated(second, count), ending});
    }
};

void expect_linear(Reader read, const Pattern& pattern)
{
    constexpr std::size_t kLarge = 256 * 1024;
    EXPECT_TRUE(test::grows_linearly([&](std::size_t bytes) { return pattern.text(bytes); }, read, kLarge))
        << pattern.first << " … " << pattern.second << " … " << pattern.ending;
}

TEST(HostileText, MarkupIsReadInLinearTime)
{
    // A closing mark that comes just once, at the very end, tempts a reader to search the whole
    // rest for each opener. For [a]{ at 256 KiB that would be 65536 openers and some 8.6 billion
    // bytes passed over.
    const Pattern patterns[] = {
        {"["},
        {"&"},
        {"*", "a"},
        {"*a **b"},
        {"**a *"},
        {"*`"},
        {"$a "},
        {"$$\\"},
        {"[^"},
        {"[", "]"},
        {"[", "]("},
        {"[", "](<"},
        {"[a]("},
        {"[", "](u)"},
        {"![", " ", "]("},
        {"[![a]"},
        {"[a]{", "", "}"},
        {"![a](b){", "", "}"},
        {"<http://"},
        {"\\", "$a "},
        {" _a"},
        {"~~\\"},
        {"\n$$a"},
        {"\n:::aside"},
        {"\n[^a]:", "\n"},
    };
    for (const Pattern& pattern : patterns)
        expect_linear(parse_markup, pattern);
}

TEST(HostileText, OrgAndGemtextAreReadInLinearTime)
{
    for (const std::string_view opener : {"[", "[fn:", " *a", "$a ", "\\(", "\\[", "&", "\n:PROPERTIES:"})
        expect_linear(parse_org, {opener});
    for (const Pattern& pattern :
         {Pattern{"[", "]x"}, Pattern{"[", "\\]"}, Pattern{"[[a]", "["}, Pattern{"[[a\\]"}})
        expect_linear(parse_org, pattern);
    for (const std::string_view opener : {"\n", "\n```", "\n* "})
        expect_linear(parse_gemtext, {opener});
}

TEST(HostileText, AnyBytesAreReadAndWrittenAgain)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL and what follows it, where a view made from a plain literal
    // would end there.
    constexpr std::string_view kAlphabet = "\n\n\n  \t\r\0\xFF*_~`$\\[]()<>{}!^|:-=#+\"'1.ax"sv;
    // Default-seeded, so every run draws the same texts and a failure comes back.
    std::mt19937 random;
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 60, ' ');
        for (char& c : text)
            c = kAlphabet[random() % kAlphabet.size()];
        for (const Reader read : {parse_markup, parse_org, parse_gemtext, plain_text_document}) {
            const Document doc = read(text);
            ASSERT_EQ(doc.get(doc.root).kind, NodeKind::Doc);
            for (const auto write :
                 {serialize_markup, serialize_org, serialize_gemtext, serialize_plain_text}) {
                const std::string written = write(doc);
                EXPECT_TRUE(written.empty() || written.ends_with('\n')) << text;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel

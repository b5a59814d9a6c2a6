#include <cstddef>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "format_cases.h"
#include "markup/gemtext.h"
#include "markup/markup.h"
#include "markup/org.h"
#include "markup/plain_text.h"

namespace quorvel {
namespace {

/// A text of many openers, then as many of a second phrase, then an ending.
struct Pattern {
    std::string_view first;
    std::string_view second{};
    std::string_view ending{};

    std::string text(std::size_t bytes) const
    {
        const std::size_t count = bytes / (first.size() + second.size());
        return concat({"a ", repeated(first, count), repeated(second, count), ending});
    }
};

/// Processor time, so that a busy machine does not count against the reader.
double seconds_to_read(Reader read, const std::string& text)
{
    const std::clock_t start = std::clock();
    read(text);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

/// Sixteen times the text takes a quadratic reader 256 times as long.
void expect_linear(Reader read, const Pattern& pattern)
{
    constexpr std::size_t kLarge = 256 * 1024;
    // Only the large text needs fresh memory, which a busy virtual machine is slow to hand out.
    constexpr double kPageFaults = 0.6;
    const double limit = 48 * seconds_to_read(read, pattern.text(kLarge / 16)) + kPageFaults;
    // A stalled virtual machine can spoil one reading, but no reading can be too short.
    double large = limit;
    for (int attempt = 0; attempt < 4 && large >= limit; ++attempt)
        large = seconds_to_read(read, pattern.text(kLarge));
    EXPECT_LT(large, limit) << pattern.first << " … " << pattern.second << " … " << pattern.ending;
}

TEST(HostileText, MarkupIsReadInLinearTime)
{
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
    for (const std::string_view opener : {"\n", "\n```", "\n* "})
        expect_linear(parse_gemtext, {opener});
}

TEST(HostileText, AnyBytesAreReadAndWrittenAgain)
{
    using namespace std::string_view_literals;
    constexpr std::string_view kAlphabet = "\n\n\n  \t\r\0\xFF*_~`$\\[]()<>{}!^|:-=#+\"'1.ax"sv;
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

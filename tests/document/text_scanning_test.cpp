/*
 * Checks the text scanners against small tables, printing the offending text when a case fails.
 * Alignment words and numeric text go in as UTF-8 bytes, but find_urls takes code points and
 * answers with positions, so urls_in converts both ways and the tables can list whole addresses.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_scanning.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

std::vector<std::string> urls_in(std::string_view text)
{
    const std::u32string code_points = utf8_code_points(text);
    std::vector<std::string> urls;
    for (const auto [start, end] : find_urls(code_points))
        urls.push_back(utf8_encode(code_points.substr(start, end - start)));
    return urls;
}

TEST(CanonicalAlign, IgnoresCaseAndBlanksAndRefusesOtherWords)
{
    // Spaces and tabs drop out even inside a word, so " Cen\ttre " reads as centre, while a
    // newline makes the word unknown and the answer empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" Cen\ttre ", "center"}, {"JUSTIFY", "left"}, {"end", "right"}, {"s", "decimal"},
        {".", "decimal"},         {"top", ""},         {"left\n", ""},   {"", ""},
    };
    for (const auto& [word, canonical] : cases)
        EXPECT_EQ(canonical_align(word), canonical) << word;
}

TEST(NumericText, NeedsADigitAndNothingButNumberPunctuation)
{
    for (std::string_view text : {"7", "1\u2009234,50\u00A0€", "\u22123.5 %", "£1'000", "+$1\u202F000"})
        EXPECT_TRUE(numeric_text(text)) << text;
    // The last three are malformed UTF-8: a euro sign without its last byte, an overlong form of
    // the digit 1, and a stray continuation byte.
    for (std::string_view text : {"", "-", "$%", "12a", "1\n", "¥5", "5\xE2\x82", "\xC0\xB1", "5\xA3"})
        EXPECT_FALSE(numeric_text(text)) << text;
}

TEST(FindUrls, LeavesOutThePunctuationOfTheSentence)
{
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"é (see https://a.org/x_(y)).", {"https://a.org/x_(y)"}},
        {"HTTP://A.org/é?!, <http://b.org>", {"HTTP://A.org/é", "http://b.org"}},
        {"http://a.org/?u=http://b.org", {"http://a.org/?u=http://b.org"}},
        {"http://a.org\uFFFCx \"http://b.org\"", {"http://a.org", "http://b.org"}},
    };
    for (const auto& [text, urls] : cases)
        EXPECT_EQ(urls_in(text), urls) << text;
}

TEST(FindUrls, NeedsASchemeThatStartsAWordAndSomethingAfterIt)
{
    // U+0168 has the low byte 0x68, the letter h, so narrowing code points to bytes would find a
    // scheme here.
    for (std::string_view text : {"xhttp://a", "1http://a", "éhttp://a", "http://", "https://... a",
                                  "http:/a", "http", "\u0168ttp://a"})
        EXPECT_TRUE(urls_in(text).empty()) << text;
}

}  // namespace
}  // namespace quorvel

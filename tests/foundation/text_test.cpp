/*
 * Checks the string helpers that other code builds on, mostly at their edges: empty input,
 * delimiters at either end and bytes beyond ASCII. Many helpers return views or shorten the
 * caller's view in place, so some tests run as a sequence in which each call depends on what the
 * last one left. The final test covers lookup in a map by a view of its key.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/string_map.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;
using Views = std::vector<std::string_view>;

TEST(Text, FoldsAsciiLettersOnly)
{
    // "@", "[", "`" and "{" are the neighbours of the two letter ranges, so a bound that is off by
    // one would show.
    EXPECT_EQ(ascii_lower("@AZ[É"), "@az[É");
    EXPECT_EQ(ascii_upper("`az{é"), "`AZ{é");
    EXPECT_TRUE(equals_ci("Title", "tITLE"));
    EXPECT_FALSE(equals_ci("É", "é"));
    EXPECT_TRUE(less_ci("apple", "Zebra"));
    // The first byte of "é" is above 0x7F and must sort after ASCII, which fails if bytes are
    // compared as signed.
    EXPECT_TRUE(less_ci("zebra", "école"));
}

TEST(Text, FindsWithoutRegardToCase)
{
    EXPECT_EQ(find_ci("<B><b>", "<b"), 0u);
    EXPECT_EQ(find_ci("<b><B>", "<b", 1), 3u);
    // An empty needle is found at any start up to the length itself, but not past it.
    EXPECT_EQ(find_ci("ab", "", 2), 2u);
    EXPECT_EQ(find_ci("ab", "", 3), std::string_view::npos);
    EXPECT_FALSE(contains_ci("ab", "abc"));
    EXPECT_FALSE(starts_with_ci("ht", "http"));
    EXPECT_FALSE(ends_with_ci("g", ".jpg"));
}

TEST(Text, MatchesAgainstAListOfWords)
{
    EXPECT_TRUE(is_one_of("td", {"th", "td"}));
    EXPECT_FALSE(is_one_of("TD", {"th", "td"}));
    EXPECT_TRUE(is_one_of_ci("TD", Views{"th", "td"}));
    EXPECT_TRUE(starts_with_any("news:x", {"nntp:", "news:"}));
    EXPECT_FALSE(ends_with_any("a.GMI", {".gmi"}));
}

TEST(Text, TrimsBlanksUnlessToldOtherwise)
{
    std::string_view text = " \t\na \t";
    trim_ascii(text);
    // By default only spaces and tabs are trimmed, so the line break stops it.
    EXPECT_EQ(text, "\na");
    EXPECT_EQ(trimmed(" \t "), "");
    EXPECT_EQ(trimmed_right(" \t "), "");
    EXPECT_EQ(trimmed("\r\n a b\f", kHtmlSpaces), "a b");
    EXPECT_EQ(collapse_whitespace(" a \r\n\tb  c\n"), "a b c");
}

TEST(Text, ConsumesOnlyWhatMatches)
{
    std::string_view text = "HN:42/rest";
    EXPECT_FALSE(consume_prefix(text, "hn:"));
    EXPECT_TRUE(consume_prefix_ci(text, "hn:"));
    EXPECT_EQ(take_while(text, is_ascii_digit), "42");
    // The digits left "/rest", so the first call returns the empty text before the slash and
    // removes the slash too. The second finds no slash and takes all that remains.
    EXPECT_EQ(take_until(text, '/'), "");
    EXPECT_EQ(take_until(text, '/'), "rest");
    EXPECT_EQ(text, "");
    EXPECT_EQ(strip_suffix_ci("a.GIT", ".git"), "a");
}

TEST(Text, SplitsFieldsWordsAndLines)
{
    EXPECT_EQ(split("", ','), Views{""});
    EXPECT_EQ(split(",a,,b,", ','), (Views{"", "a", "", "b", ""}));
    EXPECT_EQ(split_nonempty(",a,,b,", ','), (Views{"a", "b"}));
    EXPECT_EQ(split_words(" a\tb\n"), (Views{"a", "b"}));
    // An empty text has one empty field but no line; likewise a final line break ends the last
    // line and does not start another.
    EXPECT_EQ(split_lines(""), Views{});
    EXPECT_EQ(split_lines("a\r\n\nb\n"), (Views{"a", "", "b"}));
    EXPECT_EQ(split_once("k = v = w", " = ")->after, "v = w");
    EXPECT_EQ(after_last("a/b/c", '/'), "c");
    EXPECT_EQ(after_last("c", '/'), "c");
}

TEST(Text, JoinKeepsEmptyPartsAndAppendSeparatedSkipsThem)
{
    EXPECT_EQ(join({"", "a", ""}, ","), ",a,");
    std::string text;
    for (std::string_view part : {"", "a", "", "b"})
        append_separated(text, ", ", part);
    EXPECT_EQ(text, "a, b");
}

TEST(Text, ReplacesWithoutRescanning)
{
    EXPECT_EQ(replace_all("aXa", "a", "aa"), "aaXaa");
    // Matches are taken from the left and do not overlap: the first two letters become "b" and the
    // third stays.
    EXPECT_EQ(replace_all("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replace_all("ab", "", "x"), "ab");
}

TEST(Text, IsBinaryWithANulOrMoreThanATenthOfControls)
{
    // One control among ten bytes is exactly a tenth and still counts as text; one among nine does
    // not. Tab, line break, form feed, carriage return and escape are not counted.
    for (std::string_view text : {"", "\a123456789", "\t\n\f\r\x1B", "\xFF\x80"})
        EXPECT_FALSE(looks_like_binary(text)) << text;
    // The sv suffix keeps the length, as a view made from a plain literal would end at the NUL.
    for (std::string_view bytes : {"\a12345678"sv, "\v"sv, "\x7F"sv, "a long text with one \0 in it"sv})
        EXPECT_TRUE(looks_like_binary(bytes)) << bytes;
}

TEST(StringMap, FindsKeysByView)
{
    const StringMap<int> numbers{{"one", 1}};
    // The view is not terminated after "one", so a lookup that ignored its length would search for
    // "ones".
    EXPECT_TRUE(numbers.contains("ones"sv.substr(0, 3)));
    EXPECT_FALSE(numbers.contains("ones"sv));
}

}  // namespace
}  // namespace quorvel

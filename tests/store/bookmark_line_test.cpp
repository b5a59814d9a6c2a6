#include <string_view>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/bookmark_line.h"

namespace quorvel {
namespace {

TEST(BookmarkLine, ReadsBackEveryField)
{
    const Bookmark full{"gemini://a/#p", "Title", "x = y", "2031-04-09", "Work/Old", "0f"};
    const std::string line =
        "gemini://a/#p\ttitle=Title\tquote=x = y\tat=2031-04-09\tfolder=Work/Old\tsnap=0f";
    EXPECT_EQ(format_bookmark_line(full), line);
    EXPECT_EQ(parse_bookmark_line(line), full);
    EXPECT_EQ(format_bookmark_line({.address = "a", .quote = "b\t\r\nc"}), "a\tquote=b   c");
}

TEST(BookmarkLine, EscapesAnAddressThatWouldBeMisread)
{
    for (const auto& [address, written] :
         {std::pair{"#top", "%23top"}, {"a\tb\nc\r", "a%09b%0Ac%0D"}, {" #a b ", "%20#a b%20"}}) {
        const std::string line = format_bookmark_line({.address = address});
        EXPECT_EQ(line, written);
        EXPECT_EQ(parse_bookmark_line(line), Bookmark{written});
    }
}

TEST(BookmarkLine, PassesOverWhatItDoesNotKnow)
{
    for (std::string_view line : {"", " \t ", "\ttitle=a", " # note", "#folder\tWork"})
        EXPECT_FALSE(parse_bookmark_line(line)) << line;
    EXPECT_EQ(parse_bookmark_line(" a \t\ttitle=1\ttitle=2\ttitle\tQuote=3\tat =4\tfolder=/x// y/\t"),
              (Bookmark{.address = "a", .title = "2", .folder = "x/y"}));
}

TEST(BookmarkLine, LabelsByTitleAndQuoteOrElseByAddress)
{
    EXPECT_EQ(bookmark_label({"a"}), "a");
    EXPECT_EQ(bookmark_label({"a", "T"}), "T");
    EXPECT_EQ(bookmark_label({"a", "", "q"}), "“q”");
    EXPECT_EQ(bookmark_label({"a", "T", "q"}), "T — “q”");
}

}  // namespace
}  // namespace quorvel

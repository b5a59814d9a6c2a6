/*
 * Checks the written forms of locators, text quotes and page addresses. A locator is a page,
 * selectors each led in by two slashes, and perhaps a last one after a hash. Texts in their one
 * proper spelling must survive parsing and printing unchanged; other spellings are rewritten, and
 * what does not parse is left in the page or refused.
 */
#include <filesystem>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "hypertext/locator.h"
#include "hypertext/page_address.h"
#include "hypertext/text_quote.h"

namespace quorvel {
namespace {

using enum SelectorKind;
using Rewrite = std::pair<std::string_view, std::string_view>;

TEST(Locator, PrintsAndParsesBack)
{
    // The selector starts at the last two of three slashes, so "page///id:…" keeps one slash in
    // the page. An id is stored decoded, but a text selector keeps its escapes, since plain commas
    // divide the quote within it. After a hash, a word without a value is an id, even "gallery".
    const std::pair<std::string_view, Locator> cases[] = {
        {"doc:notes//id:intro#line:3", {"doc:notes", {{Id, "intro"}}, Selector{Line, "3"}}},
        {"gemini://h/a//path:0.2", {"gemini://h/a", {{Path, "0.2"}}}},
        {"page///id:a%20b%2Fc%3F", {"page/", {{Id, "a b/c?"}}}},
        {"p//gallery//item:4//source-raw", {"p", {{Gallery}, {Item, "4"}, {SourceRaw}}}},
        {"p//rect:1,2#at:3", {"p", {{Rect, "1,2"}}, Selector{At, "3"}}},
        {"p#text:a%20b,c", {"p", {}, Selector{Text, "a%20b,c"}}},
        {"p#id:line:3", {"p", {}, Selector{Id, "line:3"}}},
        {"p#gallery", {"p", {}, Selector{Id, "gallery"}}},
        {"p#source-sexpr", {"p", {}, Selector{Id, "source-sexpr"}}},
    };
    for (const auto& [text, locator] : cases) {
        EXPECT_EQ(parse_locator(text), locator) << text;
        EXPECT_EQ(format_locator(locator), text);
    }
}

TEST(Locator, LeavesWhatIsNoSelectorInThePage)
{
    // One bad part leaves the whole text in the page: "p//id:x//" does not keep its valid id:x.
    // Selectors are spelled in lower case, id needs a value and gallery takes none.
    for (const char* text : {"", "#", "a#", "//id:x", "x://id:y", "file:///id:x", "p//id:x//",
                             "p//gallery:", "p//gallery:1", "p//id", "p//id:", "p//Path:1"})
        EXPECT_EQ(parse_locator(text), Locator{text}) << text;
}

TEST(Locator, WritesOneSpellingOfEach)
{
    for (const auto& [read, written] : {Rewrite{"p//source-sexpr", "p//source-xml"},
                                        {"p#:~:text=a,b", "p#text:a,b"},
                                        {"p#id:a%3Ab", "p#id:a:b"},
                                        {"p#caf%C3%A9", "p#café"},
                                        {"p#50%", "p#50%25"}})
        EXPECT_EQ(format_locator(parse_locator(read)), written);
}

TEST(Locator, GoesUpOneLevelAtATime)
{
    // The selector after the hash goes first. An id then left last moves behind the hash, so
    // "p//id:a" becomes "p#a". An item goes together with its gallery in either spelling, but a
    // line in the gallery leaves the gallery standing.
    for (const auto& [from, to] : {Rewrite{"p", "p"},
                                   {"p#x", "p"},
                                   {"p//id:a", "p#a"},
                                   {"p//id:a#b", "p//id:a"},
                                   {"p//source-raw", "p"},
                                   {"p//id:a//gallery//item:2#x", "p#a"},
                                   {"p//gallery#item:2", "p"},
                                   {"p//gallery#line:3", "p//gallery"}}) {
        Locator locator = parse_locator(from);
        // The result tells whether there was a level to leave; for a bare page it is false.
        EXPECT_EQ(locator_up(locator), from != to);
        EXPECT_EQ(format_locator(locator), to);
    }
}

TEST(TextQuote, PrintsAndParsesBack)
{
    // The dash at the comma marks context, before or after the words, so dashes and commas of the
    // words themselves are escaped. The start may be empty if there is context.
    const std::pair<std::string_view, TextQuote> cases[] = {
        {"see%20the-,red%20car,-in%20front", {"see the", "red car", "", "in front"}},
        {"a%2Db%2C%20c%26%23,end", {"", "a-b, c&#", "end", ""}},
        {"abc-,,-def", {"abc", "", "", "def"}},
        {"-,,-def", {"", "", "", "def"}},
    };
    for (const auto& [text, quote] : cases) {
        EXPECT_EQ(parse_text_quote(text), quote) << text;
        EXPECT_EQ(format_text_quote(quote), text);
    }
    // With no comma after it, the dash belongs to the words.
    EXPECT_EQ(parse_text_quote("abc-"), TextQuote{.start = "abc-"});
    for (std::string_view text : {"", "-,,-", "x,y,z", ",y"})
        EXPECT_FALSE(parse_text_quote(text)) << text;
}

TEST(PageAddress, MakesFileAddressesOfPathsAndLeavesOthersAlone)
{
    // In a path the hash is part of the file name and is escaped, not read as the start of a
    // selector.
    EXPECT_EQ(page_address("/srv/x/../a b#1"), "file:///srv/a%20b%231");
    EXPECT_EQ(page_address("/srv/x/"), "file:///srv/x/");
    EXPECT_EQ(page_address("gemini://h/a/../b"), "gemini://h/a/../b");
    EXPECT_EQ(canonical_address("/a//source-sexpr#:~:text=x"), "file:///a//source-xml#text:x");
    EXPECT_EQ(canonical_address("doc:a//source-sexpr"), "doc:a//source-sexpr");
    // The selector after the hash becomes one more step of the path, with its kind written out.
    EXPECT_EQ(cut_address("p//path:1#x"), "p//path:1//id:x");

    // Relative paths are taken from the current directory, but an empty address does not stand for
    // it.
    EXPECT_TRUE(same_page("./a/../b.md", (std::filesystem::current_path() / "b.md").string()));
    EXPECT_FALSE(same_page("doc:a", "doc:A"));
    EXPECT_FALSE(same_page("", "."));
}

}  // namespace
}  // namespace quorvel

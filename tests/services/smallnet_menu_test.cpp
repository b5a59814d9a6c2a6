/*
 * Follows Gopher menus and Nex directories from the server's text to Markdown and, for several
 * cases, on through the markup parser to the finished document. That second step matters because
 * the text comes from a server: a label or selector full of markup characters must still end up as
 * one link with the right target. Small helpers flatten items into strings and count nodes of a
 * kind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/tree_walk.h"
#include "markup/markup.h"
#include "services/service_fixture.h"
#include "services/smallnet/menu_pages.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Joins the five fields with "|", so an empty field shows as two bars in a row, as in
// "0|About|||70".
std::string fields(const GopherMenuItem& item)
{
    return concat({std::string(1, item.type), "|", item.display, "|", item.selector, "|", item.host, "|",
                   std::to_string(item.port)});
}

std::vector<std::string> menu_fields(std::string_view text)
{
    std::vector<std::string> found;
    for (const GopherMenuItem& item : parse_gopher_menu(text))
        found.push_back(fields(item));
    return found;
}

int count_of(const Document& doc, NodeKind kind)
{
    int count = 0;
    for (const NodeView node : TreeWalk(doc, doc.root))
        count += node.kind == kind;
    return count;
}

TEST(GopherMenu, ReadsEveryLineIntoAnItem)
{
    // A line without tabs has just a type and a display text, and its port is 70. The line "." and
    // blank lines give no item, yet reading goes on after them, as "After" shows.
    EXPECT_THAT(menu_fields("0About\r\n1Dir\t/d\th\t7070\r\n.\r\n\r\n\r\niAfter\t\terror.host\t1"),
                ElementsAre("0|About|||70", "1|Dir|/d|h|7070", "i|After||error.host|1"));
    // A port that is empty, not a number or 0 becomes 70, but 99999 is kept as given. A fifth
    // field is ignored.
    EXPECT_THAT(menu_fields("0a\tb\tc\tletters\n0a\tb\tc\t0\n0a\tb\tc\t99999\n0a\tb\tc\t\textra"),
                ElementsAre("0|a|b|c|70", "0|a|b|c|70", "0|a|b|c|99999", "0|a|b|c|70"));
    EXPECT_TRUE(parse_gopher_menu("").empty());
}

TEST(GopherMenu, FormsTheAddressOfAnItem)
{
    // An item of type h whose selector starts with "URL:" stands for that address itself. The
    // prefix is matched in capitals; "url:" is an ordinary selector, written directly after the
    // type, hence "hurl:".
    EXPECT_EQ(gopher_item_url({'h', "", "URL:https://x.org/a?b#c", "h", 70}), "https://x.org/a?b#c");
    EXPECT_EQ(gopher_item_url({'h', "", "url:https://x.org", "h", 70}), "gopher://h/hurl:https://x.org");
    EXPECT_EQ(gopher_item_url({'0', "", "/a b", "h", 7070}), "gopher://h:7070/0/a%20b");
    for (char type : std::string_view("4569;Idgs"))
        EXPECT_TRUE(gopher_type_is_binary(type)) << type;
    for (char type : std::string_view("0178ih"))
        EXPECT_FALSE(gopher_type_is_binary(type)) << type;
}

TEST(GopherMenu, FencesInformationAndListsLinks)
{
    // One information line holds four backticks, so its fence needs five or it would close early.
    // The error line gets a block of its own with the usual three. An empty host is filled in from
    // the base, port 7070 included, while the menu on "o" keeps port 71.
    const std::string page = gopher_menu_to_markdown(
        parse_gopher_menu("iOne\t\t\t\ni  two ````\t\t\t\ni\t\t\t\n0Text\t/t.txt\t\t\n"
                          "1Menu ](x)\t/m\to\t71\n3Oops\n"),
        "gopher://base:7070/1/");
    EXPECT_EQ(page,
              concat({"# Gopher menu\n\n"
                      "`````\nOne\n  two ````\n`````\n\n"
                      "- [Text [text]](gopher://base:7070/0/t.txt)\n"
                      "- [",
                      escape_markup("Menu ](x)"), " [menu]](gopher://o:71/1/m)\n", "\n```\nOops\n```\n\n"}));
    // This base is not a Gopher address and offers no host, so the link is written with an empty
    // one.
    EXPECT_THAT(gopher_menu_to_markdown({{'0', "x", "/a", "", 70}}, "not gopher"),
                HasSubstr("(gopher:///0/a)"));
}

TEST(GopherMenu, KeepsTheAddressOfAnItemWhileEscapingIt)
{
    const std::string page = gopher_menu_to_markdown(
        {{'h', "Web", "URL:https://x.org/a b(c)<d>?q=%41#f", "h", 70}, {'9', "Bin", "/f (1).zip", "h", 70}},
        "");
    // Spaces, parentheses and angle brackets are encoded because they could end the link target
    // early. The existing "%41" is not encoded again, and "?" and "#" keep their meaning.
    EXPECT_THAT(page, HasSubstr("(https://x.org/a%20b%28c%29%3Cd%3E?q=%41#f)"));
    EXPECT_THAT(page, HasSubstr("- [Bin [binary]](gopher://h/9/f%20%281%29.zip)"));
    // Parsing the page again shows that the targets come back unchanged.
    EXPECT_THAT(link_targets(parse_markup(page)),
                ElementsAre("https://x.org/a%20b%28c%29%3Cd%3E?q=%41#f", "gopher://h/9/f%20%281%29.zip"));
}

TEST(GopherMenu, KeepsEveryLinkWhateverItsDisplayText)
{
    const std::vector<GopherMenuItem> items = {
        {'0', "a]b", "/1", "h", 70}, {'1', "[x](y)", "/2", "h", 70}, {'0', "*not* `code` \\", "/3", "h", 70}};
    const Document doc = parse_markup(gopher_menu_to_markdown(items, ""));
    EXPECT_THAT(link_targets(doc), ElementsAre("gopher://h/0/1", "gopher://h/1/2", "gopher://h/0/3"));
    // The texts are compared after parsing, so brackets, stars, backticks and a backslash must
    // come out as typed, followed by the type mark.
    std::vector<std::string> texts;
    for (const NodeView node : TreeWalk(doc, doc.root))
        for (const InlineSpan& span : node.spans)
            if (span.kind == InlineKind::Link)
                texts.push_back(span.text.str());
    EXPECT_THAT(texts, ElementsAre("a]b [text]", "[x](y) [menu]", "*not* `code` \\ [text]"));
}

TEST(NexDirectory, LinksItsEntriesAndKeepsItsText)
{
    // A link line needs "=>" and a space, so "=>c" is shown as text. Without a label the target
    // serves as one, as for "b/". A link line with nothing after it points to the folder itself
    // and has an empty label.
    const std::string page = nex_directory_to_markdown(
        "Hello\r\n\r\n=> a.txt  A file\n=> b/\n=>c\n=>    \n=> x)y [z](w)\n", "nex://h/d/");
    EXPECT_EQ(page, concat({"# Nex directory\n\n", "Hello\n\n", "- [A file](nex://h/d/a.txt)\n",
                            "- [b/](nex://h/d/b/)\n", escape_markup("=>c"), "\n\n", "- [](nex://h/d/)\n",
                            "- [", escape_markup("[z](w)"), "](nex://h/d/x%29y)\n"}));
    EXPECT_EQ(nex_directory_to_markdown("", "nex://h/"), "# Nex directory\n\n");
}

TEST(NexDirectory, TakesNoMarkupFromTheServer)
{
    // The reply holds an include block, a target that tries to close its link and a heading line,
    // which must all be treated as plain text.
    const std::string reply = ":::include\n/etc/passwd\n:::\n=> x.txt :::include /etc/passwd\n"
                              "=> a)](file:///etc/passwd) b\n# Not a heading\n";
    const Document doc = parse_markup(nex_directory_to_markdown(reply, "nex://h/"));
    EXPECT_EQ(count_of(doc, NodeKind::Include), 0);
    // The one heading is the title that the converter writes itself; "# Not a heading" would make
    // it two.
    EXPECT_EQ(count_of(doc, NodeKind::Heading) + count_of(doc, NodeKind::NumberedHeading), 1);
    EXPECT_THAT(link_targets(doc), ElementsAre("nex://h/x.txt", "nex://h/a%29]%28file:///etc/passwd%29"));
}

}  // namespace
}  // namespace quorvel

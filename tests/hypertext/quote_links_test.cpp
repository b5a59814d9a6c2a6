#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hypertext/quote_links.h"
#include "hypertext/quote_normalize.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

/// A line for each link: the quote, the label of its source, the passage there, and the score.
std::string links_in(std::string_view messages)
{
    const Document doc = read_outline(concat({"thread(", messages, ")"})).doc;
    std::vector<std::string> lines;
    for (const QuoteLink& link : find_quote_links(doc))
        lines.push_back(
            fmt::format("{} <- {}: {} ({}{})",
                        slice_node_text(doc.get(link.quote_start.node), link.quote_start, link.quote_end),
                        doc.get(link.source).label(),
                        slice_node_text(doc.get(link.source_start.node), link.source_start, link.source_end),
                        link.score, link.in_quoted ? ", quoted" : ""));
    return join(lines, "\n");
}

TEST(QuoteNormalize, KeepsWordsInLowerCase)
{
    EXPECT_EQ(quote_normalize("  Hello, World! don't 2×3…x—y "), "hello world don t 2 3 x y");
    EXPECT_EQ(quote_normalize("ÉCOLE ΑΒΓ ПРИВЕТ ŁÓDŹ 漢字 µ°a\x80z"), "école αβγ привет ŁódŹ 漢字 µ a z");
}

TEST(QuoteLinks, FindTheQuotedPassage)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(message[label=a](p("Often " em"TEN" " cats sat, here") message(p("> ten cats\n> sat!\nDid they?"))))",
         "ten cats\n> sat <- a: TEN cats sat (1)"},
        {R"(message[label=a](p("the first part, a long aside, the last part.")) message(quote(p("... first part … last part..."))))",
         "first part … last part <- a: first part, a long aside, the last part (1)"},
        {R"(message[label=a](p("> from somewhere else\nI agree")) message(p("> > from somewhere else")))",
         "from somewhere else <- a: from somewhere else (1, quoted)"},
        {R"(message[label=a](p("so a b c d e f g h i j k")) message(p("> a b c d X f g h i j")))",
         "a b c d X f g h i j <- a: a b c d e f g h i j (0.625)"},
        {R"(message[label=a](p("one two three four five six")) message(p("> one two three\n>\n> four five six\n>> two three four")))",
         "one two three <- a: one two three (1)\nfour five six <- a: four five six (1)\ntwo three four <- a: "
         "two three four (1)"},
    };
    for (const auto& [messages, links] : cases)
        EXPECT_EQ(links_in(messages), links);
}

TEST(QuoteLinks, LeaveUnlinkedWhatCouldMatchByChance)
{
    for (const std::string_view messages : {
             R"(message(p("one two six")) message(p("> one two six")))",
             R"(message(p("often cats sat here")) message(p("> ten cats sat here")))",
             R"(message(p("last part, first part")) message(p("> first part … last part")))",
             R"(message message(p("four words are short")) message(p("> four words are short")))",
             R"(message(p("said by myself only\n> said by myself only")) message)",
         })
        EXPECT_EQ(links_in(messages), "") << messages;
}

TEST(QuoteLinks, TryTheAnsweredMessagesFirstAndThenTheNearest)
{
    const auto source_for = [](std::string_view answered) {
        const std::string said = R"((p("five words that are long enough")) )";
        return links_in(concat(
            {"message message[label=far alt=r]", said, "message[label=near]", said, "message[label=r alt=",
             answered, R"(](p("> five words that are long enough")) )", "message[label=later]", said}));
    };
    EXPECT_TRUE(contains(source_for("far"), "<- far:"));
    EXPECT_TRUE(contains(source_for("r"), "<- near:"));
}

TEST(QuoteLinks, GiveUpOnTextsThatRepeatOneWordWithoutEnd)
{
    const std::string chant = join(std::vector<std::string_view>(20'000, "la"), " ");
    Document doc = read_outline("message(p) message(p)").doc;
    const NodeIds messages = doc.get(doc.root).children;
    doc.append_text(doc.get(messages[0]).children.front(), chant);
    doc.append_text(doc.get(messages[1]).children.front(), "> " + chant + " end");
    EXPECT_TRUE(find_quote_links(doc).empty());
}

}  // namespace
}  // namespace quorvel

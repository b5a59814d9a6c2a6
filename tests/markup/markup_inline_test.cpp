/*
 * Pins down how inline markup turns into runs and how runs turn back into markup. For reading,
 * tables of markup and expected outline go through parse_inlines, and the resulting runs are
 * compared as one string. In an outline a run shows its kind, then its marks and attributes in
 * brackets, then its text in quotes; plain text shows the quotes alone. For writing, runs built by
 * hand go through serialize_inlines, and the last test sends escaped text through the reader for
 * whole documents.
 */
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "format_cases.h"
#include "markup/dialect/inline_reader.h"
#include "markup/dialect/inline_writer.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

std::string runs_of(std::string_view text)
{
    std::vector<InlineSpan> spans;
    parse_inlines(text, spans);
    return spans_outline(spans);
}

// The checks are EXPECT, so one failing row does not hide the rows after it, and the markup is
// printed because they all fail at the same source line.
void expect_runs(std::initializer_list<ReadCase> cases)
{
    for (const auto& [text, outline] : cases)
        EXPECT_EQ(runs_of(text), outline) << text;
}

InlineSpan run(std::string text, InlineKind kind = InlineKind::Text, Marks marks = 0)
{
    return {.kind = kind, .marks = marks, .text = std::move(text)};
}

TEST(MarkupInlineReader, ReadsEmphasis)
{
    // The innermost emphasis becomes the kind of a run and what lies around it becomes marks: in
    // "**a *b* c**" the b is em with a strong mark. An underscore within a word, as in
    // snake_case_name, opens nothing, whereas "a*b*c" is read. An opener without a partner stays
    // as text, and the empty pair "~~~~" leaves no run.
    expect_runs({
        {"a*b*c", R"("a" em"b" "c")"},
        {"2 * 3 * 4", R"("2 * 3 * 4")"},
        {"** a **", R"(strong" a ")"},
        {"***a***", R"(em[marks=strong]"a")"},
        {"**a *b* c**", R"(strong"a " em[marks=strong]"b" strong" c")"},
        {"*a **b***", R"(em"a " strong[marks=em]"b")"},
        {"*a `*` \\* b*", R"(em"a " code[marks=em]"*" em" * b")"},
        {"*a **b", R"("*a **b")"},
        {"snake_case_name (_a_)", R"x("snake_case_name (" em"a" ")")x"},
        {"_a_b_", R"("_a_b_")"},
        {"~~a\\~~~ ~~~~", R"(strike"a~" " ")"},
    });
}

TEST(MarkupInlineReader, ReadsEscapesCodeAndMath)
{
    // A backslash before a letter stays, as in "\q", and so does one at the end of the text.
    // Inside code it is no escape. Code keeps the blanks at its ends, but not those that set a
    // backtick apart from the fence: "`` `c ``" reads as "`c". A dollar sign followed by a digit
    // does not close math, so "$a$1" is text.
    expect_runs({
        {R"(\*a\* \q a\:b \)", R"("*a* \q a\:b \")"},
        {R"(\:::note)", R"(":::note")"},
        {R"(` a\*b `)", R"(code" a\*b ")"},
        {"``a`b`` `` `c ``", R"(code"a`b" " " code"`c")"},
        {"``a`", R"("``a`")"},
        {"$x$ $$ y $$", R"(math[src=x] " " math[src=y display=true])"},
        {R"($a\$b$)", R"(math[src=a\$b])"},
        {"$a$1", R"("$a$1")"},
        {"$5 and $ 6", R"("$5 and $ 6")"},
        {R"([\^1](a) \^)", R"(a[href=a]"^1" " ^")"},
    });
}

TEST(MarkupInlineReader, ReadsLinksAndImages)
{
    expect_runs({
        {"[^note] [^a b]", R"(fnref[href=note]"note" " [^a b]")"},
        {"[*A*](cite:key)", R"(cite[href=key]"*A*")"},
        {"[a *b*](u){rel=me}", R"(a[href=u rel=me]"a " a[marks=em href=u rel=me]"b")"},
        {"see [1] and [this](url)", R"("see [1] and " a[href=url]"this")"},
        {"[a [b] \\]](u)", R"(a[href=u]"a [b] ]")"},
        {"[a](Foo_(bar)) [b](<x)y>) [c](x(y)",
         R"x(a[href=Foo_(bar)]"a" " " a[href=x)y]"b" " " a[href=x(y]"c")x"},
        {R"([Ada]{rel=a b datetime="1 2"})", R"(text[rel=a b datetime=1 2]"Ada")"},
        {"[a]{x=1 [b]{rel=c}", R"("[a]{x=1 " text[rel=c]"b")"},
        {R"([a]{rel="open})", R"("[a]{rel="open}")"},
        {R"(![a](p.png "title"){width=20 height=5%})", "img[src=p.png alt=a width=20]"},
        {"![](<my pic.png>){x}", R"(img[src=my pic.png] "{x}")"},
        {"[![a](p)](u)", "img[href=u src=p alt=a]"},
        {"![a](  )", R"("!" a[href=  ]"a")"},
        {"<mailto:a@b> <b>", R"(a[href=mailto:a@b]"mailto:a@b" " <b>")"},
        {"at http://x/a. http://.", R"("at " a[href=http://x/a]"http://x/a" ". http://.")"},
        {R"(\(https://x/a\_b\!\))", R"x("(" a[href=https://x/a_b]"https://x/a_b" "!)")x"},
    });
}

TEST(MarkupInlineReader, LeavesTextNestedTooDeeplyAsWritten)
{
    // nested(1) is "[*x*](u)". With 16 links around it the emphasis is still read; with 17 the
    // innermost text keeps its asterisks. The links share one address and fold into a single run,
    // so the outline shows only one.
    const auto nested = [](std::size_t depth) {
        return repeated("[", depth) + "*x*" + repeated("](u)", depth);
    };
    EXPECT_EQ(runs_of(nested(16)), R"(a[marks=em href=u]"x")");
    EXPECT_EQ(runs_of(nested(17)), R"(a[href=u]"*x*")");
}

TEST(MarkupInlineWriter, WritesEachKindAndSharesMarks)
{
    using enum InlineKind;
    struct Case {
        std::vector<InlineSpan> spans;
        std::string_view markup;
    };
    // A mark that neighbouring runs share is written once around them: strong "a" and strong em
    // "b" give "**a*b***". Empty runs and lone blanks get no delimiters. Neighbouring code runs
    // are joined, since "`a``b`" would read as a single code text holding two backticks. "f(x)"
    // can stand bare, but the unpaired "x)" needs angle brackets, and a "{" right after a link is
    // escaped so that it does not read as the link's attributes.
    const Case cases[] = {
        {{run("a", Text, kMarkStrong), run("b", Em, kMarkStrong)}, "**a*b***"},
        {{run("a", Strong), run("b", Em)}, "**a***b*"},
        {{run("a"), run(" b", Em), run("", Strong), run(" ", Strike)}, "a *b* "},
        {{run("a", Strong), run("b ", Em, kMarkStrong), run("c")}, "**a*b*** c"},
        {{run("a\n", Em), run(" b")}, "*a*  \n b"},
        {{run("<a_b> 1. {c}")}, R"(\<a\_b\> 1. {c})"},
        {{run("a`b", Code), run(" "), run("`", Code)}, "``a`b`` `` ` ``"},
        {{run("a", Code), run("b", Code)}, "`ab`"},
        {{inline_link("]", "f(x)"), inline_link("b", "x)"), run("{rel=c}")},
         R"([\]](f(x))[b](<x)>)\{rel=c})"},
        {{inline_link("^2", "a"), inline_link("x^", "b")}, R"([\^2](a)[x^](b))"},
        {{{.text = "Ada", .attributes = SpanAttributes{.rel = "author me", .datetime = "1843"}}},
         R"([Ada]{rel="author me" datetime=1843})"},
        {{{.kind = Cite, .text = "A", .attributes = SpanAttributes{.href = "k"}},
          {.kind = FootnoteRef, .attributes = SpanAttributes{.href = "1"}}},
         "[A](cite:k)[^1]"},
        {{inline_image("my pic.png", "a", 0, 20)}, "![a](<my pic.png>){height=20}"},
        {{run("~~", Code, kMarkStrike),
          {.kind = Math, .marks = kMarkEm, .attributes = SpanAttributes{.src = "a*b"}}},
         "`~~`$a*b$"},
        {{inline_math("\nx ", true)}, "$$x$$"},
    };
    for (const auto& [spans, markup] : cases)
        EXPECT_EQ(serialize_inlines(Node{.spans = spans}), markup);
}

TEST(MarkupInlineWriter, EscapesOutsideTextOntoOneLine)
{
    // The line breaks become blanks, so neither the list marker nor the "#" that followed them
    // starts a block, and the text comes back as one plain paragraph.
    EXPECT_EQ(document_outline(parse_markup(escape_markup("- [a](b)\n\n# *c*"))), R"(p("- [a](b)  # *c*"))");
}

}  // namespace
}  // namespace quorvel

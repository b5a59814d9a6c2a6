/*
 * Checks how per-site rule sheets pick, fold, drop and rebuild the elements of an imported page.
 * Selectors are tried on a bare element list, sheet faults by their exact messages, and whole
 * pages by comparing outline strings. Pages get their rules in two ways: hinted_page hands a
 * parsed sheet straight to parse_html_page, while the host test writes sheet files and lets the
 * import find them by the page's address.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "import/html/page_import.h"
#include "import/html/site_sheets.h"
#include "support/document_outline.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using Case = std::pair<std::string_view, std::string_view>;

std::string hinted_page(const std::string& rules, std::string_view html,
                        const Attributes& shown = Attributes::all())
{
    std::string errors;
    const std::vector<SiteHints> sites = parse_site_hints("(site h " + rules + ")", "sheet", &errors);
    EXPECT_EQ(errors, "");
    return document_outline(parse_html_page(html, "x://h/", HtmlOrigin::Page, &sites.at(0)), shown);
}

TEST(HintSelector, MatchesAnElementAndItsAncestors)
{
    // Index 2 is the p, with ul and div above it. The last part of a selector must match the p
    // itself, so "div" fails although an ancestor matches. Ids keep their case ("#top" is not
    // "Top"), and [lang=en] needs the whole value "en US".
    const auto elems = html_elements("<div id=Top class='a b'><ul><p lang='en US' hidden>");
    for (std::string_view text : {"P", "*[hidden]", "#Top.b.a p", "div ul [LANG='en US']", "[lang*=US]"})
        EXPECT_TRUE(hint_matches(parse_hint_selector(text), elems, 2)) << text;
    for (std::string_view text :
         {"", "div", "#top p", ".a.c p", "ul div p", "p p", "[lang=en]", "p:first-child"})
        EXPECT_FALSE(hint_matches(parse_hint_selector(text), elems, 2)) << text;
}

TEST(SiteSheet, ReportsAndSkipsEachFault)
{
    const Case cases[] = {
        {"site", "top level holds only (site \"host\" …) forms"},
        {"(site www.)", "(site) without a host"},
        {"(site h (mian \"p\"))", "unknown rule (mian …)"},
        {"(site h (main \"\"))", "(main) without a selector"},
        {"(site h (main nav \"p\"))", "selector must be a \"string\""},
        {"(site h (drop \"p\" \"div[x\"))", "selector \"div[x\": unclosed ["},
        {"(site h (drop \"p\" \"a.\"))", "selector \"a.\": empty #id or .class"},
        {"(site h (drop \"p\" \"[=]\"))", "selector \"[=]\": empty [attr=]"},
        {"(site h (drop \"p\" \"[]\"))", "selector \"[]\": empty [attr]"},
        {"(site h (drop \"p\" \"a > b\"))",
         "selector \"a > b\": unexpected character (only tag#id.class[attr=v] and spaces between them)"},
        {"(site h (thread \"p\"))", "thread without (message \"selector\")"},
        {"(site h (thread (message \"p\") (body)))", "unknown thread field"},
        {"(site h (thread (message \"p\") (title \"p\" \"(\")))", "bad regex \"(\""},
    };
    for (const auto& [sheet, message] : cases) {
        std::string errors;
        // The good form after the faulty one must still be read, so one fault neither ends the
        // sheet nor adds a second message.
        const auto sites = parse_site_hints(concat({sheet, " (site good)"}), "s.qsite", &errors);
        EXPECT_EQ(errors, concat({"s.qsite: ", message, "\n"}));
        EXPECT_TRUE(site_hints_match_host(sites.back(), "good")) << sheet;
    }
}

TEST(SiteSheet, TheLastFormForAHostWinsAndChangesAreNoticed)
{
    const test::ScopedUserDirs dirs;
    set_data_dir(dirs.make_dir("installed"), "test");
    EXPECT_FALSE(site_hints_for_host("example.org"));

    dirs.write("installed/sites/z.qsite", R"((site "WWW.Example.org" (drop "i")))");
    dirs.write("data/sites/x.QSITE", "(site example.org)");
    const auto page = [] {
        return document_outline(parse_html_page("a<i>b</i>", "https://www.example.org/", HtmlOrigin::Page));
    };
    // Here x.QSITE has no effect: its form has no rules, and were it read like a.qsite below, "b"
    // would be kept.
    EXPECT_EQ(page(), R"(p("a"))");
    EXPECT_TRUE(site_hints_for_host("a.b.EXAMPLE.org"));
    EXPECT_FALSE(site_hints_for_host("badexample.org"));

    // The name a.qsite sorts before z.qsite and still wins, so the data directory outranks the
    // installed one whatever the file names.
    dirs.write("data/sites/a.qsite", "(site example.org)");
    EXPECT_EQ(page(), R"(p("a" em"b"))");
    dirs.write("data/sites/a.qsite", "(site elsewhere.example)");
    EXPECT_EQ(page(), R"(p("a"))");
}

TEST(PageHints, ChooseFoldKeepAndDropElements)
{
    // The u stands under both chrome and drop and is folded, not dropped. Text between the two
    // main elements is folded too, and naming nav as content does not bring back a hidden one.
    EXPECT_EQ(hinted_page(R"((main ".m") (chrome tools "u") (drop "u" "s") (content "nav"))",
                          "<div class=m><p class=m>a<s>x</s></p><u>b</u></div>gap<div "
                          "class=m><nav>c</nav><nav hidden>x</nav></div>"),
              R"(p("a") chrome[summary=tools](p("b")) chrome[summary=page](p("gap")) p("c"))");
}

TEST(PageHints, RebuildAThread)
{
    const std::string rule =
        R"((thread "#t" (heading "Talk") (message ".c") (author ".u") (date "time") (title "h3")
                                        (score ".s" "(\\d+) points") (body ".b")))";
    const std::string_view html =
        "<div id=t>lost<div class=c id=one><span class=u><a href=#>Ann</a><a href=/ann></a></span>"
        "<h3><a href=/1>Hi</a></h3><time>May</time><i class=s>has 42 points</i>"
        "<div class=c><div class=c><p class=b>Reply</p></div></div></div></div>after";
    // The middle message is empty and left out but still counted, so the reply is msg-3, and its
    // alt names the nearest message kept, "one". Ann's address comes from the second link, since
    // the first is a bare "#".
    EXPECT_EQ(
        hinted_page(rule, html),
        R"(thread(h("Talk") message[src=Ann summary=May label=one](a[href=x://h/ann]"Ann" a[href=x://h/1]"May" )"
        R"(text[role=metadata rel=score]"42" p(strong"Hi")) )"
        R"(message[alt=one src=[unknown] label=msg-3](strong"[unknown]" strong"" a[href=#id:one]"" p("Reply"))) p("after"))");
}

TEST(HintPattern, PicksAGroupOrTheMatchOrLeavesTheText)
{
    // The optional group takes no part in this match, so the whole match is given instead.
    EXPECT_EQ(HintPattern::compile("(x)?points")->pick("42 points"), "points");
    EXPECT_EQ(HintPattern::compile("(\\d+)")->pick("none"), "none");
    // Repeating a group a million times can exhaust the stack of a recursive matcher. A result as
    // long as the input would mean that no match was found, as with "none" above.
    const std::string endless(1'000'000, 'a');
    EXPECT_LT(HintPattern::compile("(a|b)*")->pick(endless).size(), endless.size());
}

}  // namespace
}  // namespace quorvel

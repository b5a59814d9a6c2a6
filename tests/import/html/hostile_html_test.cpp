/*
 * Parses pages made of repeated tags and checks two things about the resulting tree: it stays
 * shallow, and it still holds the page's closing word. The suites supply the tags, and one shared
 * walk measures both, so bounding the depth by throwing content away fails as well.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../nested_tags.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "import/html/page_import.h"
#include "import/html/site_sheets.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

using test::repeated_tags;

void expect_shallow_and_complete(const Document& doc)
{
    std::size_t depth = 0;
    bool has_last_word = false;
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        depth = std::max(depth, walk.depth());
        // The word must sit whole within one span, since each span is searched on its own.
        for (const InlineSpan& span : node.spans)
            has_last_word = has_last_word || contains(span.text, "omega");
    }
    EXPECT_LE(depth, 2 * kMaxHtmlNesting);
    EXPECT_TRUE(has_last_word);
}

class HostileHtml : public testing::TestWithParam<const char*> {};

TEST_P(HostileHtml, EndsWithAShallowTreeAndItsText)
{
    const std::string html = "<body>" + repeated_tags(GetParam()) + "omega";
    expect_shallow_and_complete(parse_html_page(html, "", HtmlOrigin::Page));
}

INSTANTIATE_TEST_SUITE_P(Nested, HostileHtml,
                         testing::Values("<div>", "<nav>x", "<ul><li>", "<article><h1>x</h1>",
                                         "<table><tr><td>", "<table align=left><tbody><tr><td>",
                                         "<div class=related>", "<span class=katex>", "<a>x",
                                         "<time pubdate>x"));

INSTANTIATE_TEST_SUITE_P(Repeated, HostileHtml,
                         testing::Values("<p>x<article></article>", "<li class=dropdown>x</li><p>"));

TEST(HostileHtmlWithHints, NestedRegionsAndMessagesStayShallow)
{
    // The hints must stay alive through the loop, as the importer gets a pointer into them; at(0)
    // throws if no site was parsed.
    const auto sites =
        parse_site_hints(R"((site h (chrome "u") (thread "dl" (message "s") (body "q"))))", "");
    // The second page puts the word before the repeated tags, so it must survive what follows.
    for (const std::string& html :
         {repeated_tags("<u>x") + "omega", "<dl><s><q>omega</q>" + repeated_tags("<s>")})
        expect_shallow_and_complete(parse_html_page(html, "", HtmlOrigin::Page, &sites.at(0)));
}

}  // namespace
}  // namespace quorvel

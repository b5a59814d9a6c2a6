/*
 * Checks that search_content finds the same main part and body of a page whether it scans the page
 * whole or cut into stretches. One test compares every cut against a scan in one stretch, which
 * shows agreement but not that the answer is right. The other pins known answers for some of the
 * same pages, addressed by index, so the order of kPages matters.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "import/html/content_search.h"

namespace quorvel {
namespace {

std::string shown(const std::optional<std::string_view>& part)
{
    // Brackets tell a part that was found empty, "[]", from one that was not found, "none".
    return part ? "[" + std::string(*part) + "]" : "none";
}

// Pages whose parts begin, for some numbers of parts, within a comment, a script, an attribute's value or an
// unfinished tag, or whose main element, article or body end lies in a later part than it begins.
constexpr std::string_view kPages[] = {
    "<html><body><p>a</p><p>b</p><p>c</p><p>d</p><p>e</p><p>f</p><p>g</p></body></html>",
    "<body><p>a</p><!-- <p>x</p> <article> <p>y</p> --><p>b</p><p>c</p><p>d</p></body>",
    "<body><p>a</p><script>if (a <b) { '<article>' } </p></script><p>b</p><p>c</p></body><p>after</p>",
    "<body><p title='<article> <p>x</p> <main>'>a</p><p>b</p><p>c</p><p>d</p><p>e</p></body>",
    "<body><p>a</p><p>b</p><p>c</p><div role=MAIN><p>m</p><p>n</p></div><main><p>late</p></main></body>",
    "<body><p>a</p><article><p>b</p><article><p>c</p></article><p>d</p></article><p>e</p></body>",
    "<body><p>a</p><article><p>b</p><p>c</p></article><p>d</p><article><p>e</p></article></body>",
    "<BODY><p>a</p><body><p>b</p></body><p>c</p></BODY><p>outside</p><p>more</p>",
    "<p>no body</p><p>at all</p><article>x</article><p>and</p><p>more</p>",
    "<body><p>a</p><p>b</p><p>c</p><p>d</p><p>never ends <b class='x",
    "<body><p>a</p><style>p { content: '</body>' }</style><p>b</p><p>c</p></body><p>d</p>",
    "",
};

TEST(ContentSearch, FindsTheSameInOneStretchOrSeveral)
{
    for (const std::string_view page : kPages) {
        const ContentSearch alone = search_content(page, 1);
        // The pages are short, so trying 2 to 16 stretches moves the cuts through many places
        // within tags, comments and scripts.
        for (std::size_t stretches = 2; stretches <= 16; ++stretches) {
            const ContentSearch apart = search_content(page, stretches);
            EXPECT_EQ(shown(apart.main), shown(alone.main)) << page << " in " << stretches;
            EXPECT_EQ(shown(apart.body), shown(alone.body)) << page << " in " << stretches;
            if (apart.body && alone.body) {
                // The results are views into the page. Equal text could still come from another
                // place in it, so the start addresses must match too.
                EXPECT_EQ(apart.body->data(), alone.body->data()) << page << " in " << stretches;
            }
        }
    }
}

TEST(ContentSearch, TakesTheFirstMainOrTheOnlyArticleOrTheBody)
{
    // The expected parts are strings that own their text, since some are put together from
    // temporaries.
    struct Case {
        std::string_view page;
        std::string main;
        std::string body;
    };
    // substr(6) skips the opening body tag. A body keeps its end tag and is "none" once a main
    // part is found. Page 4 takes the div with the main role because it comes before the main
    // element. Pages 5 and 6 hold two articles, nested or side by side, so neither is chosen. In
    // page 7 the inner body's end does not close the outer one, and in page 10 the end tag inside
    // the style is no tag.
    const Case cases[] = {
        {kPages[0], "none", "[<p>a</p><p>b</p><p>c</p><p>d</p><p>e</p><p>f</p><p>g</p></body>]"},
        {kPages[1], "none", "[" + std::string(kPages[1].substr(6)) + "]"},
        {kPages[4], "[<p>m</p><p>n</p></div>]", "none"},
        {kPages[5], "none", "[" + std::string(kPages[5].substr(6)) + "]"},
        {kPages[6], "none", "[" + std::string(kPages[6].substr(6)) + "]"},
        {kPages[7], "none", "[<p>a</p><body><p>b</p></body><p>c</p></BODY>]"},
        {kPages[10], "none", "[<p>a</p><style>p { content: '</body>' }</style><p>b</p><p>c</p></body>]"},
    };
    for (const Case& known : cases) {
        // Five stretches, so that the known answers cover the joining of partial results as well.
        const ContentSearch found = search_content(known.page, 5);
        EXPECT_EQ(shown(found.main), known.main) << known.page;
        EXPECT_EQ(shown(found.body), known.body) << known.page;
    }
}

}  // namespace
}  // namespace quorvel

/*
 * Resolves references against a base URL and compares whole strings; the first test holds one base
 * fixed and varies the reference, the second varies the base.
 */
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/resolve_url.h"

namespace quorvel {
namespace {

TEST(ResolveUrl, ResolvesEachFormOfReference)
{
    // The base directory is /a/b/, so "../d" gives /a/d, and a third ".." has nothing left to
    // remove and is dropped. An empty or blank reference gives an empty result, not the base.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"d.html", "x://h/a/b/d.html"},
        {"../d", "x://h/a/d"},
        {"../../../d", "x://h/d"},
        {".", "x://h/a/b/"},
        {"..", "x://h/a/"},
        {"e//f/", "x://h/a/b/e//f/"},
        {"a/b:c", "x://h/a/b/a/b:c"},
        {"/y", "x://h/y"},
        {"//c/y", "x://c/y"},
        {"?z", "x://h/a/b/c.html?z"},
        {"#g", "x://h/a/b/c.html?q=1#g"},
        {"  mailto:u  ", "mailto:u"},
        {"   ", ""},
    };
    for (const auto& [reference, resolved] : cases)
        EXPECT_EQ(resolve_url("x://h/a/b/c.html?q=1#f", reference), resolved) << reference;
}

TEST(ResolveUrl, NeedsABaseWithAHostButNoPath)
{
    EXPECT_EQ(resolve_url("x://h", "d"), "x://h/d");
    // The slashes belong to the query and must not be taken for a path.
    EXPECT_EQ(resolve_url("x://h?q=/a/", "d"), "x://h/d");
    for (std::string_view base : {"", "x:", "/home/u/page.html"})
        EXPECT_EQ(resolve_url(base, "d"), "d") << base;
}

}  // namespace
}  // namespace quorvel

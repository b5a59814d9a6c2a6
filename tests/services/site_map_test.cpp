/*
 * Covers the way from sitemap text to a page: XML and robots files are read into entries, the
 * entries are arranged into a tree of folders, and the tree is shown as a document. The helpers
 * locs and shape turn entries and nodes into strings, so order, nesting and page counts are
 * compared together, and pages builds the undated input for the tree tests.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/site_map_document.h"
#include "services/discovery/site_tree.h"
#include "services/discovery/sitemap_reader.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

// Writes "address @date", or the bare address when there is no date, so a match also proves that a
// date is absent.
std::vector<std::string> locs(const std::vector<SitemapEntry>& entries)
{
    std::vector<std::string> found;
    for (const SitemapEntry& entry : entries)
        found.push_back(entry.lastmod.empty() ? entry.loc : entry.loc + " @" + entry.lastmod);
    return found;
}

/// "name url pages" for each node, indented by depth.
std::vector<std::string> shape(const SiteTree& tree)
{
    std::vector<std::string> lines;
    for (const SiteNode& node : tree.nodes)
        lines.push_back(std::string(2 * node.depth, ' ') + node.name +
                        (node.url.empty() ? "" : " =" + node.url) + " " + std::to_string(node.pages));
    return lines;
}

std::vector<SitemapEntry> pages(std::initializer_list<std::string_view> addresses)
{
    std::vector<SitemapEntry> entries;
    for (std::string_view address : addresses)
        entries.push_back({std::string(address), ""});
    return entries;
}

TEST(SitemapReader, ReadsPagesAndIndexesWhateverTheirPrefix)
{
    // Addresses are trimmed and entities decoded, except in CDATA, where "&amp;" stays as written.
    // Entries without an address, or with a blank one, are dropped. A prefix such as "sm:" and
    // spaces in a closing tag make no difference, and the entry cut off at the end of the text
    // still gives its address.
    const std::string_view xml = R"(<?xml version="1.0"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
  <url>
    <loc>
      https://example.org/a?x=1&amp;y=2
    </loc>
    <lastmod>2024-01-02</lastmod>
  </url>
  <url><loc><![CDATA[https://example.org/b&amp;]]></loc></url>
  <url/><url /><url><lastmod>2024</lastmod></url><url><loc> </loc></url>
  <sm:url><sm:loc>https://example.org/c</ sm:loc ></sm:url>
  <sitemap><loc>https://example.org/more.xml</loc></sitemap>
  <url><loc>https://example.org/open)";
    const SitemapXml read = parse_sitemap_xml(xml);
    EXPECT_THAT(locs(read.urls),
                ElementsAre("https://example.org/a?x=1&y=2 @2024-01-02", "https://example.org/b&amp;",
                            "https://example.org/c", "https://example.org/open"));
    EXPECT_THAT(locs(read.sitemaps), ElementsAre("https://example.org/more.xml"));
}

TEST(SitemapReader, RecognisesSitemapBodies)
{
    // The bytes 1F 8B open gzip data, which is accepted without looking inside. Otherwise the
    // first element decides, after an XML declaration and whatever its prefix; a closing tag or
    // the mere word in text does not count.
    const struct {
        std::string_view body;
        bool sitemap;
    } cases[] = {
        {"\x1F\x8B", true},
        {"<?xml?><urlset>", true},
        {"<sm:sitemapindex>", true},
        {"<html><urlset>", false},
        {"</urlset>", false},
        {"<p>urlset</p>", false},
        {"", false},
    };
    for (const auto& [body, sitemap] : cases)
        EXPECT_EQ(looks_like_sitemap(body), sitemap) << body;
}

TEST(SitemapReader, ReadsTheSitemapLinesOfRobotsFiles)
{
    // The field name matches in any case and may be indented, but "Sitemap : c" with a space
    // before the colon is not read. A "#" ends the value, an empty value is skipped, and repeated
    // values are kept in order.
    EXPECT_THAT(robots_sitemaps("User-agent: *\r\nSITEMAP: a\r\nsitemap:b\nSitemap : c\nSitemap:\n"
                                "  Sitemap: d#e  \nSitemap: a"),
                ElementsAre("a", "b", "d", "a"));
    EXPECT_THAT(robots_sitemaps(""), IsEmpty());
}

TEST(SiteTree, ArrangesPagesByTheirPaths)
{
    // Twelve addresses give nine pages. The ftp address and the one without a host are left out,
    // and a/b.html counts once, under the address that came first. Folders with a single child are
    // joined into one name, such as blog/2024/post. An encoded slash does not split a segment.
    // Pages come before folders, both sorted without regard to case.
    const SiteTree tree = build_site_tree(
        "WWW.Example.org",
        pages({"https://example.org/blog/2024/post.html", "https://www.example.org/a/index.html",
               "http://example.org/a/b.html/", "https://example.org/a/b.html", "ftp://example.org/x",
               "https://example.org/Zeta", "https://example.org/alpha/x", "https://example.org/alpha/y",
               "https://example.org/a%2Fb", "https://example.org/?p=2", "https://docs.example.org/guide",
               "https:///nohost"}));
    EXPECT_THAT(shape(tree),
                ElementsAre("/ 9", "  ?p=2 =https://example.org/?p=2 1", "  a/b =https://example.org/a%2Fb 1",
                            "  blog/2024/post =https://example.org/blog/2024/post.html 1",
                            "  docs.example.org/guide =https://docs.example.org/guide 1",
                            "  Zeta =https://example.org/Zeta 1", "  a 2",
                            "    b =http://example.org/a/b.html/ 1",
                            "    index =https://www.example.org/a/index.html 1", "  alpha 2",
                            "    x =https://example.org/alpha/x 1", "    y =https://example.org/alpha/y 1"));
    EXPECT_EQ(tree.host, "www.example.org");
    EXPECT_EQ(site_tree_find(tree, "http://www.example.org/Zeta/"), 5);
    EXPECT_EQ(site_tree_find(tree, "https://example.org/a"), -1);
    EXPECT_EQ(site_url_key("https://www.Example.org:8080/a%20b/"), "example.org/a b");
    EXPECT_EQ(site_url_key("gemini://x"), "gemini://x");
}

TEST(SiteTree, BoundsTheDepthOfAVeryDeepAddress)
{
    // The second address shares s0 with the first, so that folder has two branches and cannot be
    // joined into a single name with the rest of the chain.
    std::string address = "https://example.org";
    for (int i = 0; i < 100000; ++i)
        address += "/s" + std::to_string(i % 10);
    const SiteTree tree = build_site_tree("example.org", pages({address, "https://example.org/s0/other"}));
    int deepest = 0;
    for (const SiteNode& node : tree.nodes)
        deepest = std::max(deepest, node.depth);
    EXPECT_LE(deepest, static_cast<int>(kMaxSiteDepth));
    // The depth limit must not lose pages: both are still counted at the root.
    EXPECT_EQ(tree.nodes.front().pages, 2);
    const Document doc = site_tree_document(tree);
    EXPECT_EQ(doc.meta.title, "Site map \u2014 example.org");
}

TEST(SiteMapDocument, ShowsCountsRecentPagesAndFolders)
{
    SiteTree tree = build_site_tree("example.org", {{"https://example.org/", "2024-03-01T10:00"},
                                                    {"https://example.org/a/one", "2024-02-01"},
                                                    {"https://example.org/a/two", ""},
                                                    {"https://example.org/b", "2024"}});
    // Five of the seven sources are named and the other two become "and 2 more". A source is
    // labelled by what follows its last slash, so "b/" has an empty label.
    tree.sources = {"https://example.org/s1.xml", "a", "b/", "c", "d", "e", "f"};
    tree.notes = {"Read from the robots file."};
    // The recent list runs from new to old, cuts "2024-03-01T10:00" to its date and leaves out the
    // undated page. The page at the root has no list item in the tree; its link is the heading,
    // which counts all four.
    EXPECT_EQ(
        page_outline(site_tree_document(tree)),
        "p(\"4 pages on \" a[href=https://example.org/]\"example.org\" \" · from \" "
        "a[href=https://example.org/s1.xml]\"s1.xml\" \", \" a[href=a]\"a\" \", \" a[href=b/]\"\" \", \" "
        "a[href=c]\"c\" \", \" a[href=d]\"d\" \" and 2 more\") p(em\"Read from the robots file.\") "
        "section(h(\"Recently changed\") ul(li(\"2024-03-01  \" a[href=https://example.org/]\"/\") "
        "li(\"2024-02-01  \" a[href=https://example.org/a/one]\"a/one\") li(\"2024  \" "
        "a[href=https://example.org/b]\"b\"))) "
        "section(h(a[href=https://example.org/]\"example.org\" em\"  (4)\") "
        "ul(li(a[href=https://example.org/b]\"b\" em\"  2024\")) "
        "section(h(\"a\" em\"  (2)\") ul(li(a[href=https://example.org/a/one]\"one\" em\"  2024-02-01\") "
        "li(a[href=https://example.org/a/two]\"two\"))))");
}

}  // namespace
}  // namespace quorvel

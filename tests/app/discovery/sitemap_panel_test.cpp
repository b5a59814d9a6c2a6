/*
 * Checks the site map panel: the tree of a site's pages, moving in it by keys, stepping from page
 * to page, and the titles of pages already seen. A map is read from a text in memory and handed to
 * the app as a finished load, so no network is needed; the next frame takes it up into the cache
 * of the host. Rows hold indices into the nodes of the tree, and the per-node lists in the cache
 * use the same indices. Other tests leave the loader out to see what the panel says without a map.
 */
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/discovery/sitemap_internal.h"
#include "app/discovery/sitemap_panel.h"
#include "app/discovery/sitemap_window.h"
#include "markup/gemtext.h"
#include "services/discovery/sitemap_reader.h"

namespace quorvel::app {
namespace {

// The order matters to the tests: three is listed before four, while in the built tree four is the
// first child of the folder deep and three is the last node of all.
constexpr std::string_view kSitemap = R"(<?xml version="1.0"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
  <url><loc>https://example.org/</loc></url>
  <url><loc>https://example.org/about</loc></url>
  <url><loc>https://example.org/docs/one</loc></url>
  <url><loc>https://example.org/docs/two</loc></url>
  <url><loc>https://example.org/docs/deep/three</loc></url>
  <url><loc>https://example.org/docs/deep/four</loc></url>
</urlset>)";

class SitemapPanelTest : public AppFixture {
protected:
    /// Shows a page of the site, with the panel open and the site's map read.
    void open_on(const std::string& address)
    {
        // The address is set by hand on a local page, and the frame after opening the panel makes
        // the cache entry for its host. The load put in its place is marked done only once the
        // tree is in it, and the second frame then takes the tree over. A failed ASSERT_NE leaves
        // only this helper, so the calling test would still go on.
        start_with("A page.\n");
        buffer().path = address;
        toggle_sitemap(app());
        run_frames(1);
        SiteCache* cache = site_cache(app(), "example.org");
        ASSERT_NE(cache, nullptr);
        cache->load = std::make_shared<SitemapLoad>();
        cache->load->tree = build_site_tree("example.org", parse_sitemap_xml(kSitemap).urls);
        cache->load->done = true;
        run_frames(1);
    }

    // Follows two pointers unchecked, so it is only for use after open_on.
    const SiteTree& tree() { return *site_cache(app(), "example.org")->tree; }

    // The selection is a place among the visible rows, which shifts when folders fold; the row
    // gives the node, which does not. There must be at least one row.
    std::int32_t selected_node() { return app().sitemap.rows[static_cast<std::size_t>(app().sitemap.sel)]; }
};

TEST_F(SitemapPanelTest, SaysWhatItLacksWithoutAPageOrALoader)
{
    start_with("A local note.\n");
    toggle_sitemap(app());
    run_frames(1);
    EXPECT_EQ(app().key_focus, KeyFocus::Sitemap);
    EXPECT_TRUE(app().sitemap.host.empty());
    EXPECT_TRUE(app().sitemap.rows.empty());
    open_sitemap_page(app());
    EXPECT_EQ(app().status_text, "Site map: no web page in this pane");

    buffer().path = "https://example.org/about";
    run_frames(2);
    const SiteCache* cache = site_cache(app(), "example.org");
    ASSERT_NE(cache, nullptr);
    // A host that failed keeps an entry with a message but no tree. With no rows, the key is not
    // taken, and stepping reports the reason in the status text.
    EXPECT_FALSE(cache->tree);
    EXPECT_EQ(cache->message, "site maps need build with -DQUORVEL_WEB=ON");
    EXPECT_FALSE(sitemap_key(app(), SDLK_DOWN));
    sitemap_step(app(), 1);
    EXPECT_EQ(app().status_text, "No site map: site maps need build with -DQUORVEL_WEB=ON");

    // Reopening asks a host that failed again.
    toggle_sitemap(app());
    EXPECT_EQ(app().key_focus, KeyFocus::Document);
    toggle_sitemap(app());
    // No frame has run since the panel was opened again, so the missing entry means that the
    // failure was dropped and the next frame can ask anew.
    EXPECT_EQ(site_cache(app(), "example.org"), nullptr);
}

// The panel is not open here: stepping by itself starts the read for the host and says so, as
// there is no tree yet to step in.
TEST_F(SitemapPanelTest, StepsAnnounceAReadInFlight)
{
    start_with("A page.\n");
    buffer().path = "https://example.org/about";
    sitemap_step(app(), 1);
    EXPECT_EQ(app().status_text, "Reading the site map of example.org\xE2\x80\xA6");
}

TEST_F(SitemapPanelTest, RevealsTheFocusedPageAndMovesByKeys)
{
    open_on("https://example.org/docs/deep/three");
    const std::int32_t three = site_tree_find(tree(), "https://example.org/docs/deep/three");
    // A page that is not in the tree gives a negative index, which must not reach the casts below.
    ASSERT_GE(three, 0);
    EXPECT_EQ(selected_node(), three);
    EXPECT_TRUE(sitemap_button_shown(app()));

    // Left goes to the folder, Left again folds it, Right opens it and goes to its first child.
    const std::int32_t deep = tree().nodes[static_cast<std::size_t>(three)].parent;
    EXPECT_TRUE(sitemap_key(app(), SDLK_LEFT));
    EXPECT_EQ(selected_node(), deep);
    EXPECT_TRUE(sitemap_key(app(), SDLK_LEFT));
    EXPECT_EQ(site_cache(app(), "example.org")->expanded[static_cast<std::size_t>(deep)], 0);
    // Counted while deep is folded; opening it adds its two pages, four and three.
    const std::size_t folded = app().sitemap.rows.size();
    EXPECT_TRUE(sitemap_key(app(), SDLK_RIGHT));
    EXPECT_EQ(app().sitemap.rows.size(), folded + 2);
    // The folder is open now, so the same key moves on to its first child, which is four even
    // though the map lists three first.
    EXPECT_TRUE(sitemap_key(app(), SDLK_RIGHT));
    EXPECT_EQ(selected_node(), site_tree_find(tree(), "https://example.org/docs/deep/four"));

    // The reader's own moves stay while the focused page does not change.
    EXPECT_TRUE(sitemap_key(app(), SDLK_HOME));
    run_frames(1);
    EXPECT_EQ(app().sitemap.sel, 0);
    EXPECT_TRUE(sitemap_key(app(), SDLK_LEFT));  // the root: used, nothing moves
    EXPECT_EQ(app().sitemap.sel, 0);
    // The panel has rows here, so this key is refused because the panel does not use it, not for
    // want of a map.
    EXPECT_FALSE(sitemap_key(app(), SDLK_PAGEDOWN));
}

// The step starts from the address of the buffer, not from the row that is selected. From the last
// node there is no next page and from the root no previous one, and each end has its own message.
TEST_F(SitemapPanelTest, StepsThroughTheSiteInMapOrder)
{
    open_on("https://example.org/docs/deep/three");
    const std::vector<SiteNode>& nodes = tree().nodes;
    ASSERT_EQ(nodes.back().url, "https://example.org/docs/deep/three");
    sitemap_step(app(), 1);
    EXPECT_EQ(app().status_text, "Last page of the site map");

    buffer().path = "https://example.org/";
    sitemap_step(app(), -1);
    EXPECT_EQ(app().status_text, "First page of the site map");
}

TEST_F(SitemapPanelTest, CountsSeenPagesUnderTheirTitles)
{
    open_on("https://example.org/");
    Document page = parse_gemtext("# Two\n\nText.\n");
    // The heading "Two" leads the title and a separator follows, so the name of the site is cut
    // off and "Two" is kept.
    page.meta.title = "Two | Example";
    note_page_seen(app(), "https://example.org/docs/two", page);
    note_page_seen(app(), "file:///tmp/local.html", page);
    EXPECT_EQ(seen_title(app(), "http://www.example.org/docs/two/"), "Two");
    EXPECT_EQ(app().sitemap.titles.size(), 1u);
    run_frames(1);
    const SiteCache& cache = *site_cache(app(), "example.org");
    // A seen page counts for every folder above it, so both the root and docs have 1. The counts
    // are brought up to date by the frame run just before.
    EXPECT_EQ(cache.seen[0], 1);
    const std::int32_t two = site_tree_find(tree(), "https://example.org/docs/two");
    EXPECT_EQ(cache.seen[static_cast<std::size_t>(tree().nodes[static_cast<std::size_t>(two)].parent)], 1);

    // The same title again changes nothing.
    const std::uint64_t generation = app().sitemap.title_generation;
    // An unchanged generation spares the work that depends on the titles when a page is simply
    // visited again.
    note_page_seen(app(), "https://example.org/docs/two", page);
    EXPECT_EQ(app().sitemap.title_generation, generation);
}

TEST_F(SitemapPanelTest, KeepsAWholeTitleThatNoHeadingLeads)
{
    // A title is cut only where the heading stands in front and a separator follows, which
    // "Guidebook" lacks. "Go" is not enough to cut by, though the three letters of "Two" were in
    // the test above. With an empty title the first heading is taken.
    for (const auto& [title, markup, stored] : {
             std::tuple{"Guide - Site", "# Guide\n", "Guide"},
             std::tuple{"Guide \xE2\x80\x94 Site", "# Guide\n", "Guide"},
             std::tuple{"Guidebook", "# Guide\n", "Guidebook"},
             std::tuple{"Go | Site", "# Go\n", "Go | Site"},
             std::tuple{"", "# First\n\n# Second\n", "First"},
         }) {
        start_with("A page.\n");
        Document page = parse_gemtext(markup);
        page.meta.title = title;
        note_page_seen(app(), "https://example.org/p", page);
        EXPECT_EQ(seen_title(app(), "https://example.org/p"), stored) << title;
    }
}

}  // namespace
}  // namespace quorvel::app

/*
 * Checks the panel of related sites by setting the buffer's address and calling the update by
 * hand, in place of running frames. One update starts a load for the host of the focused page, and
 * a later one takes up its answer, which stays in a list by host. The tests read the outcome from
 * the app's state and from the UI state that the panel fills in.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/discovery/related_sites_panel.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

class RelatedSitesTest : public AppFixture {
protected:
    // Filled afresh on each call, so it shows the panel as of now; a copy kept from earlier does
    // not change.
    UiState state()
    {
        UiState ui;
        related_ui_state(app(), ui);
        return ui;
    }
};

TEST_F(RelatedSitesTest, SaysWhatItLacksAndKeepsItsAnswerPerHost)
{
    start_with("A page.\n");
    buffer().path = "https://example.org/page";
    toggle_related_sites(app());
    EXPECT_EQ(app().key_focus, KeyFocus::OtherTool);
    EXPECT_EQ(app().key_focus_kind, WindowKind::RelatedSites);
    // This update only starts the load, so the panel is busy and has no rows yet. The next one
    // brings the answer, here the note on what the build lacks.
    update_related_sites(app());
    EXPECT_TRUE(state().related_busy);
    EXPECT_TRUE(state().related_rows.empty());

    update_related_sites(app());
    const UiState answered = state();
    EXPECT_FALSE(answered.related_busy);
    EXPECT_EQ(answered.related_site, "example.org");
    EXPECT_EQ(answered.related_notes,
              std::vector<std::string>{"Related sites need a build with -DQUORVEL_WEB=ON."});

    // A host without related sites shows none; coming back needs no new load.
    for (const char* address : {"https://192.168.1.2/", "https://intranet/", "notes.md"}) {
        buffer().path = address;
        update_related_sites(app());
        EXPECT_EQ(app().related_host, "") << address;
    }
    // Another page of the same host finds the kept answer: nothing is busy and the list still has
    // one entry.
    buffer().path = "https://example.org/other";
    update_related_sites(app());
    EXPECT_FALSE(state().related_busy);
    EXPECT_EQ(app().related_sites.size(), 1u);

    refresh_related_sites(app());
    EXPECT_TRUE(state().related_busy);
    refresh_related_sites(app());  // ignored while loading
    update_related_sites(app());
    EXPECT_FALSE(state().related_busy);
}

// With following switched off, the panel stays on example.org while the page moves to another
// host. Switching it on again takes effect with the next update.
TEST_F(RelatedSitesTest, HoldsItsSiteWhileNotFollowing)
{
    start_with("A page.\n");
    buffer().path = "https://example.org/";
    toggle_related_sites(app());
    update_related_sites(app());
    toggle_related_follow(app());
    buffer().path = "https://example.net/";
    update_related_sites(app());
    EXPECT_EQ(app().related_host, "example.org");
    EXPECT_TRUE(state().related_held);
    toggle_related_follow(app());
    update_related_sites(app());
    EXPECT_EQ(app().related_host, "example.net");
    EXPECT_FALSE(state().related_held);
}

TEST_F(RelatedSitesTest, KeepsAtMost64IdleHosts)
{
    start_with("A page.\n");
    toggle_related_sites(app());
    for (int i = 0; i < 65; ++i) {
        buffer().path = "https://site" + std::to_string(i) + ".org/";
        // Two updates for each host, one to start the load and one to finish it, since only idle
        // hosts are dropped. The 65th, site64, pushes out the oldest, site0, which leaves site1 at
        // the front.
        update_related_sites(app());
        update_related_sites(app());
    }
    ASSERT_EQ(app().related_sites.size(), 64u);
    EXPECT_EQ(app().related_sites.front().host, "site1.org");
}

}  // namespace
}  // namespace quorvel::app

/*
 * Checks the panel that takes over a page's navigation, and the page information that is worked
 * out from the raw source. Pages are loaded from small HTML or plain texts, frames are run so that
 * the rows get built, and keys are then pressed or passed to the panel. The results are read from
 * the app's state: its rows, the chosen row, the scroll position and the key focus. The last test
 * changes the buffer directly to see when the information is made anew.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/discovery/page_info.h"
#include "app/discovery/page_panel.h"
#include "app/discovery/page_panel_window.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"

namespace quorvel::app {
namespace {

using testing::Contains;
using testing::Field;

// One link leads to a place in the page itself and the other to the web, so that following the
// first needs no load.
constexpr std::string_view kPage = R"(<!DOCTYPE html><html><head><title>Guide</title></head><body>
<nav><ul><li><a href="#intro">Introduction</a></li><li><a href="https://example.org/more">More</a></li></ul></nav>
<main><h1>Guide</h1><p id="intro">The guide begins here, and goes on for a while.</p></main></body></html>)";

using PagePanel = AppFixture;

// The same key combination opens and closes the panel. While it is open it holds the navigation
// and the key focus; closing it must give both back, or keys would go on to a panel that is not
// shown.
TEST_F(PagePanel, DocksTheNavigationOfALocalPage)
{
    start_with(kPage, "guide.html");
    run_frames(2);
    EXPECT_TRUE(page_has_navigation(app()));
    EXPECT_FALSE(app().page_chrome_in_panel);

    press(SDLK_P, SDL_KMOD_CTRL | SDL_KMOD_ALT);
    run_frames(2);
    ASSERT_TRUE(app().page_panel_open);
    EXPECT_TRUE(app().tool(WindowKind::Page).open);
    EXPECT_EQ(app().key_focus, KeyFocus::Page);
    EXPECT_TRUE(app().page_chrome_in_panel);
    EXPECT_THAT(app().page_rows, Contains(Field(&PageRow::label, "Navigation")));
    EXPECT_THAT(app().page_rows, Contains(Field(&PageRow::href, "#intro")));

    // Down onto the first link follows it: the caret goes to the paragraph it names.
    press(SDLK_DOWN);
    // Following the link leaves an empty selection, that is a caret, on a real node. The selected
    // row is 1, since one press of Down went on from the top row.
    const Pane& pane = focused_pane(app());
    EXPECT_EQ(app().page_sel, 1);
    EXPECT_TRUE(pane.sel.empty());
    EXPECT_NE(pane.sel.active.node, kNoNode);

    press(SDLK_P, SDL_KMOD_CTRL | SDL_KMOD_ALT);
    run_frames(1);
    EXPECT_FALSE(app().page_panel_open);
    EXPECT_FALSE(app().page_chrome_in_panel);
    EXPECT_EQ(app().key_focus, KeyFocus::Document);
}

TEST_F(PagePanel, ScrollsTheChosenRowIntoSight)
{
    std::string links;
    std::string parts;
    // Eighty links make the list taller than the window, without which End would have nothing to
    // scroll.
    for (int part = 0; part < 80; ++part) {
        const std::string id = "p" + std::to_string(part);
        links += "<li><a href=\"#" + id + "\">Part " + std::to_string(part) + "</a></li>";
        parts += "<p id=\"" + id + "\">Part.</p>";
    }
    start_with("<html><body><nav><ul>" + links + "</ul></nav><main>" + parts + "</main></body></html>",
               "long.html");
    run_frames(2);
    toggle_page_panel(app());
    run_frames(2);
    const FloatWindow& window = app().tool(WindowKind::Page);
    const float pitch = outline_row_step(app());
    const auto shown = static_cast<float>(float_client_rect(app(), window).h);
    // The whole row must be visible, not just a part of it. With rows 20 high and 200 shown, row
    // 80 starts at 1600, so any scroll from 1420 to 1600 will do.
    const auto in_sight = [&] {
        const float top = pitch * static_cast<float>(app().page_sel);
        return window.scroll <= top && top + pitch <= window.scroll + shown;
    };

    press(SDLK_END);
    EXPECT_GT(window.scroll, 0);
    EXPECT_TRUE(in_sight());
    press(SDLK_HOME);
    EXPECT_EQ(window.scroll, 0);
    EXPECT_TRUE(in_sight());
}

// The panel can be opened on such a page, but it has no rows and does not take the Down key, which
// is left for others to handle.
TEST_F(PagePanel, ShowsNothingForAPageWithoutNavigation)
{
    start_with("Just a note.\n");
    run_frames(1);
    EXPECT_FALSE(page_has_navigation(app()));
    toggle_page_panel(app());
    run_frames(1);
    EXPECT_TRUE(app().page_rows.empty());
    EXPECT_FALSE(page_key(app(), SDLK_DOWN));
}

TEST_F(PagePanel, KeepsPageInformationUntilThePageChanges)
{
    start_with("Just a note.\n");
    // The number is copied, as the information itself is made again later. An unchanged generation
    // on the next call means that the kept result was used.
    const std::uint64_t first = focused_page_info(app()).generation;
    EXPECT_EQ(focused_page_info(app()).generation, first);
    EXPECT_TRUE(focused_page_info(app()).links.relations.empty());
    EXPECT_EQ(focused_canonical(app()), "");
    buffer().raw_source = "<html><head><link rel=next href=/2></head></html>";
    buffer().path = "https://example.org/1";
    const PageInfo& info = focused_page_info(app());
    EXPECT_GT(info.generation, first);
    ASSERT_EQ(info.links.relations.size(), 1u);
    EXPECT_EQ(info.links.relations[0].href, "https://example.org/2");
    // The raw source still holds the link, but a placeholder is not the page itself and so yields
    // no relations.
    buffer().placeholder = true;
    EXPECT_TRUE(focused_page_info(app()).links.relations.empty());
}

}  // namespace
}  // namespace quorvel::app

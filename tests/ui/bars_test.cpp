/*
 * Checks the tab strip, the find, edit, sheet and service bars, and the rule for which panel gets
 * the pointer. A test fills in the shared state, looks for a control by its name, clicks or types
 * there, and compares the commands that come back. The interface reports choices but leaves the
 * state alone, so a test that goes on typing stores the reported text itself. Tab layout, find
 * status and panel names are checked as plain functions.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "chrome_fixture.h"
#include "ui/bars/find_bar.h"
#include "ui/bars/tab_layout.h"
#include "ui/core/panel_windows.h"

namespace quorvel::test {
namespace {

using enum UiCommand;

constexpr SDL_FPoint kRightward{8, 0};
constexpr SDL_FPoint kDownward{0, 8};
// The rectangle most bar tests use. The search for a control starts 16 below its top edge and goes
// rightwards along one row.
constexpr Rect kBarRect{0, 300, 700, 70};
constexpr SDL_FPoint kBarStart{0, 316};

TEST(TabLayout, NarrowsTheWidestFirstAndNeverBelowTheLeast)
{
    using Spans = std::vector<chrome::TabSpan>;
    // Each tab is a gap and a wished width. At 270, the gaps take 20 and the first tab 50, so the
    // two wide ones share 200 and get 100 each. At 100 they stop at the least width of 72 and run
    // past the end to 214, while the first, narrower than 72 by its own wish, keeps its 50.
    const chrome::TabMeasure tabs[] = {{0, 50}, {10, 200}, {10, 300}};
    EXPECT_EQ(chrome::lay_out_tabs(tabs, {1000, 72}), (Spans{{0, 50}, {60, 260}, {270, 570}}));
    EXPECT_EQ(chrome::lay_out_tabs(tabs, {270, 72}), (Spans{{0, 50}, {60, 160}, {170, 270}}));
    EXPECT_EQ(chrome::lay_out_tabs(tabs, {100, 72}), (Spans{{0, 50}, {60, 132}, {142, 214}}));
}

// The ids 3, 5 and 9 differ from the indexes 0, 1 and 2, so a command that sends the wrong one of
// them is noticed.
class TabStripTest : public ChromeTest {
protected:
    TabStripTest()
    {
        for (const std::uint32_t id : {3U, 5U, 9U})
            state.tabs.push_back({.id = id, .label = "A document"});
        first = find("tab", {60, 0}, kDownward);
        // Goes a little further down from the first hit, away from the tab's edge. The second
        // point relies on the tabs being near 150 wide.
        first.y += 8;
        second = {first.x + 150, first.y};
    }

    SDL_FPoint first{};
    SDL_FPoint second{};
};

TEST_F(TabStripTest, ClicksSelectAndClose)
{
    // The first tab is current already, so a click on it chooses nothing. The item for tabs to the
    // left has nothing to close there and leaves the menu open for the next pick.
    EXPECT_EQ(click(first), Choices{});
    EXPECT_EQ(click(second), (Choices{{SelectTabByIndex, "1"}}));
    EXPECT_EQ(click(second, SDL_BUTTON_MIDDLE), (Choices{{CloseTab, "1"}}));
    click(first, SDL_BUTTON_RIGHT);
    EXPECT_EQ(pick("Close tabs to the left"), Choices{});
    EXPECT_EQ(pick("Close tabs to the right"), (Choices{{CloseTabsToTheRight, "0"}}));
}

TEST_F(TabStripTest, ADragReordersEvenAfterTheSelectionReleasedTheChrome)
{
    // The button is held throughout. The strip's state stays 3,5,9, so each move reports the whole
    // order anew by ids: tab 5 goes last, then first.
    move_to(second);
    press();
    ui.release_input_capture();
    EXPECT_EQ(move_to({second.x + 150, second.y}), (Choices{{ReorderTabs, "3,9,5"}}));
    EXPECT_EQ(move_to(first), (Choices{{ReorderTabs, "5,3,9"}}));
}

TEST_F(TabStripTest, ATabDroppedOutsideTearsOffUnlessItCameBack)
{
    // The point {70, 400} is well below the strip. Coming back before the release cancels the
    // tearing, and the second press needs no move since the pointer is still on the tab. The text
    // sent is the tab's id and the drop point.
    move_to(first);
    press();
    move_to({70, 400});
    EXPECT_TRUE(result.dock_drag);
    move_to(first);
    EXPECT_EQ(release(), Choices{});
    press();
    move_to({70, 400});
    EXPECT_EQ(release(), (Choices{{TearTab, "3,70,400"}}));
}

TEST_F(TabStripTest, ScrollsTheCurrentTabIntoView)
{
    // Three tabs and 40 more make 43, so 42 is the index of the last one. Searching from the right
    // edge must meet it first, which it does only if the strip scrolled.
    for (std::uint32_t id = 10; id < 50; ++id)
        state.tabs.push_back({.id = id, .label = "Another"});
    state.active_tab = 42;
    EXPECT_EQ(click(find("tab", {kWidth - 1, first.y}, {-8, 0}), SDL_BUTTON_MIDDLE),
              (Choices{{CloseTab, "42"}}));
}

using BarsTest = ChromeTest;

TEST_F(BarsTest, ADisabledButtonChoosesNothingButStillOpensItsMenu)
{
    // A history entry is given although going back is not enabled, which separates the button's
    // click from its menu.
    state.back_history = {{"Earlier", -2}};
    const SDL_FPoint back = find("tb_back", {20, 0}, kDownward);
    EXPECT_EQ(ui.hovered_item().text, "Back (Alt+Left)");
    EXPECT_EQ(click(back), Choices{});
    click(back, SDL_BUTTON_RIGHT);
    EXPECT_EQ(pick("Earlier"), (Choices{{HistoryGoTo, "-2"}}));
}

TEST_F(BarsTest, TheFindBarSendsBothTextsAndKeepsTheKeyboardAfterEnter)
{
    // The new focus serial asks for the field, and with its text selected the typed "a" replaces
    // "old". Both texts travel in one string, divided by a line break.
    state.find_bar_shown = state.find_select_all = state.find_replace_mode = state.find_can_replace = true;
    state.find_bar_rect = kBarRect;
    state.find_text = "old";
    state.replace_text = "r";
    state.find_focus_serial = 1;
    EXPECT_EQ(settle(), Choices{});
    EXPECT_EQ(type("a"), (Choices{{FindSetTexts, "a\nr"}}));
    state.find_text = "a";
    EXPECT_EQ(key(SDLK_RETURN, SDL_KMOD_SHIFT), (Choices{{FindPrevious, "a\nr"}}));
    // Joins the "a" rather than replacing it, so Enter kept both the keyboard and the cursor at
    // the end.
    EXPECT_EQ(type("b"), (Choices{{FindSetTexts, "ab\nr"}}));
    state.find_text = "ab";
    key(SDLK_TAB);
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{ReplaceOne, "ab\nr"}}));
    EXPECT_EQ(key(SDLK_RETURN, SDL_KMOD_SHIFT | SDL_KMOD_CTRL), (Choices{{ReplaceAll, "ab\nr"}}));
    EXPECT_EQ(click(find("find_next", kBarStart, kRightward)), (Choices{{FindNext, "ab\nr"}}));
    EXPECT_EQ(type("c"), (Choices{{FindSetTexts, "abc\nr"}}));
}

TEST(FindStatus, CountsMatches)
{
    // An index of 0 means that no match is current, and then only the number is told. A capped
    // count gets a plus, since there may be more.
    const auto status = [](std::size_t index, std::size_t count) {
        UiFindState state;
        state.find_match_index = index;
        state.find_match_count = count;
        state.find_count_capped = count == 1000;
        return chrome::find_status_text(state);
    };
    EXPECT_EQ(status(0, 0), "Not found");
    EXPECT_EQ(status(0, 1), "1 match");
    EXPECT_EQ(status(0, 1000), "1000+ matches");
    EXPECT_EQ(status(7, 1000), "7 of 1000+");
}

TEST_F(BarsTest, ALockedEditBarOnlyCopiesAndNamesItsView)
{
    // Cut and the insert menu change the text, so a locked bar refuses both. The copy also reports
    // the bar's view, which tells whose selection is meant.
    UiEditBar& bar = state.edit_bars.emplace_back();
    bar.view = 1;
    bar.rect = kBarRect;
    bar.locked = bar.focused = bar.has_selection = true;
    EXPECT_EQ(click(find("eb_cut", kBarStart, kRightward)), Choices{});
    EXPECT_EQ(click(find("eb_copy", kBarStart, kRightward)), (Choices{{Copy, ""}}));
    EXPECT_EQ(result.focus_view, 1);
    click(find("eb_insert", kBarStart, kRightward));
    EXPECT_FALSE(ui.popup_open());
}

TEST_F(BarsTest, AnEditBarTooNarrowForOneRowOffersTheRestUnderItsLastMenu)
{
    // At twice the scale, 400 pixels hold half as much. The find helper throws for a control it
    // can't meet, which is how absence is checked here.
    rescale(2);
    UiEditBar& bar = state.edit_bars.emplace_back();
    bar.rect = {0, 300, 400, 80};
    bar.focused = true;
    EXPECT_ANY_THROW(find("eb_cut", kBarStart, kRightward));
    click(find("eb_more", kBarStart, kRightward));
    EXPECT_EQ(pick("Paste"), (Choices{{Paste, ""}}));

    // At 1024 the italic button fits but the insert one doesn't, so the row gives up only its end.
    bar.rect.w = 1024;
    EXPECT_NO_THROW(find("eb_italic", kBarStart, kRightward));
    EXPECT_ANY_THROW(find("eb_insert", kBarStart, kRightward));
}

TEST_F(BarsTest, TheSheetBarTurnsForwardOnTheLeftWhenReadingRightToLeft)
{
    // The left arrow leads to the next page. The right one would lead back, and from page 1 there
    // is nowhere to go.
    UiSheetBar& bar = state.sheet_bars.emplace_back();
    bar.rect = kBarRect;
    bar.page = 1;
    bar.page_count = 9;
    bar.rtl = true;
    EXPECT_EQ(click(find("‹", kBarStart, kRightward)), (Choices{{SheetCommand, "next"}}));
    EXPECT_EQ(click(find("›", kBarStart, kRightward)), Choices{});
    click(find("##page", kBarStart, kRightward));
    type("7");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{SheetCommand, "page:7"}}));
}

TEST_F(BarsTest, AServiceBarSearchesAndPutsLinksThatDoNotFitIntoAMenu)
{
    // The label of 60 wide letters doesn't fit, and the short link after it goes into the menu
    // too, which keeps the links in order. The search text is sent without its outer spaces,
    // behind the engine's name.
    UiServiceBar& bar = state.service_bars.emplace_back();
    bar.rect = kBarRect;
    bar.name = "Forum";
    bar.search_engine = "hn";
    bar.rows = {{"", {{"Near", "x:near"}, {std::string(60, 'W'), "x:wide"}, {"Far", "x:far"}}}};
    EXPECT_EQ(click(find("Near", kBarStart, kRightward)), (Choices{{GoToAddress, "x:near"}}));
    click(find("»", kBarStart, kRightward));
    EXPECT_EQ(pick("Far"), (Choices{{GoToAddress, "x:far"}}));
    click(find("##search", kBarStart, kRightward));
    type(" cats ");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "search:hn:cats"}}));
}

TEST(PanelLayers, AreKnownByTheirWindowNames)
{
    // A child window after a slash belongs to its panel, but a longer name with the same beginning
    // doesn't. Anything unknown counts as Main.
    EXPECT_EQ(chrome::ui_panel_layer("##bookmarks_panel_body/list"), UiPanelLayer::Bookmarks);
    EXPECT_EQ(chrome::ui_panel_layer("##bookmarks_panel_body2"), UiPanelLayer::Main);
    EXPECT_EQ(chrome::ui_panel_layer(""), UiPanelLayer::Main);
}

TEST_F(BarsTest, ThePointerGoesToThePanelOnTopUnlessAnotherWindowOrAMenuCoversIt)
{
    using enum UiPanelLayer;
    // Both bars get the same rectangle, so only panel_order decides, and its last entry lies on
    // top. For the bookmarks panel the same point counts as obscured rather than captured.
    state.find_bar_shown = true;
    state.find_bar_rect = state.edit_bars.emplace_back().rect = kBarRect;
    state.panel_order = {FindBar, EditBar};
    settle();
    EXPECT_EQ(ui.panel_at(50, 320), EditBar);
    state.panel_order = {EditBar, FindBar};
    settle();
    EXPECT_EQ(ui.panel_at(50, 320), FindBar);
    EXPECT_TRUE(ui.captures_point(50, 320, std::nullopt));
    EXPECT_FALSE(ui.captures_point(50, 320, Bookmarks));
    EXPECT_TRUE(ui.pointer_obscured(50, 320, Bookmarks));

    // An open menu takes the pointer even at a point far from the bars, except when the last
    // argument is true.
    click(find("tb_back", {20, 0}, kDownward), SDL_BUTTON_RIGHT);
    EXPECT_TRUE(ui.captures_point(900, 700, std::nullopt));
    EXPECT_FALSE(ui.captures_point(900, 700, std::nullopt, true));
    ui.close_popups();
    settle();
    EXPECT_FALSE(ui.popup_open());
}

TEST_F(BarsTest, GrowsWithTheScaleAndTakesNoRoomWhenHidden)
{
    // Takes the height at normal scale, then looks for ink 10 below it at twice the scale, where a
    // bar that hadn't grown would leave none.
    settle();
    const float height = result.top_height;
    rescale(2);
    EXPECT_GT(paint().ink({0, static_cast<int>(height) + 10, kWidth, 1}), 0);
    state.chrome_hidden = true;
    EXPECT_EQ(paint().ink({0, 0, kWidth, 40}), 0);
    EXPECT_EQ(result.top_height, 0);
}

TEST(Ui, IsHarmlessUntilItIsReady)
{
    // Each call here comes before a successful init and must return an empty result, and init
    // itself must answer false when given no window.
    Ui ui;
    ui.focus_url_bar();
    ui.process_event({});
    EXPECT_EQ(ui.begin_frame({}).top_height, 0);
    ui.end_frame(nullptr);
    EXPECT_FALSE(ui.captures_point(0, 0, std::nullopt));
    EXPECT_FALSE(ui.init(nullptr, nullptr, 1));
}

}  // namespace
}  // namespace quorvel::test

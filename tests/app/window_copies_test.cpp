#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app_fixture.h"
#include "app/chrome_state/state_areas.h"
#include "app/commands/command_steps.h"
#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/drawing/status_line.h"
#include "app/input/navigation_keys.h"
#include "app/library/bookmark_commands.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "held_clock.h"
#include "layout/drawing/window_copies.h"
#include "sent_screen.h"
#include "ui/core/draw_list_pictures.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// A frame of a display that refreshes 60 times a second.
constexpr Ticks kFrameMs = 16;

constexpr std::string_view kNotes =
    "# Notes\n\n"
    "A first paragraph that is long enough to wrap onto a second line in the window, with `some code` and "
    "a [link](other.md) in it, so that an edit moves what comes after it\n\n"
    "- one item\n- another item\n\n"
    "> A quoted line.\n\n"
    "```\nfenced code\n```\n\n"
    "The last paragraph.\n";

class WindowCopy : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// The window as the last frame left it.
    std::string window_pixels()
    {
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
        return {static_cast<const char*>(shot->pixels), static_cast<std::size_t>(shot->pitch * shot->h)};
    }

    /// What a whole repaint leaves in the window: a frame that copies every picture whole, paints the
    /// scrollbars' tracks afresh and the chrome's lists as they come rather than from their pictures.
    std::string whole_frame()
    {
        app().window_copies = {};
        for (Pane& each : app().panes)
            each.scrollbar = {};
        ImGuiIO& io = ImGui::GetIO();
        void* const pictures = std::exchange(io.BackendRendererUserData, nullptr);
        run_frames();
        io.BackendRendererUserData = pictures;
        return window_pixels();
    }

    /// Sends a Page Down's press or its release, and runs the frame that takes it.
    void send_page_down(bool down)
    {
        SDL_Event key{};
        key.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        key.key.windowID = SDL_GetWindowID(app().window);
        key.key.key = SDLK_PAGEDOWN;
        key.key.scancode = SDL_SCANCODE_PAGEDOWN;
        key.key.down = down;
        send(key);
    }

    float view_middle_x() { return static_cast<float>(pane().view_x + pane().view_w / 2); }
    float scrollbar_x()
    {
        const Rect track = pane_scrollbar_track(pane());
        return static_cast<float>(track.x + track.w / 2);
    }
    float view_y(int share) { return static_cast<float>(pane().view_y + pane().view_h * share / 100); }

    /// Moves the pointer onto a link in the view, and answers whether it found one.
    bool point_at_a_link()
    {
        for (int share = 5; share < 95; ++share)
            for (int column = 5; column < 95; column += 2) {
                move_mouse(static_cast<float>(pane().view_x + pane().view_w * column / 100), view_y(share));
                if (!app().hover.link_href.empty())
                    return true;
            }
        return false;
    }

    using Steps = std::vector<std::pair<const char*, std::function<void()>>>;

    /// Starts on a text long enough to scroll, and answers steps of an ordinary session in it: edits,
    /// moves, blinks, scrolls, menus, panels, a split and messages.
    Steps ordinary_steps(test::HeldClock& clock)
    {
        std::string text(kNotes);
        for (int copy = 0; copy < 4; ++copy)
            text +=
                "\nAnother paragraph, to give the view something to scroll through, with a [link](x.md).\n";
        start_with(text);
        return {
            {"a click in the text", [this] { click(view_middle_x(), view_y(20)); }},
            {"typing", [this] { type("xyz"); }},
            {"a line break", [this] { press(SDLK_RETURN); }},
            {"a deletion that pulls lines up", [this] { press(SDLK_BACKSPACE); }},
            {"the caret moving down", [this] { press(SDLK_DOWN); }},
            {"the caret's blink", [&clock] { clock.advance(600); }},
            {"the caret shown again", [&clock] { clock.advance(600); }},
            {"a selection", [this] { press(SDLK_END, SDL_KMOD_SHIFT); }},
            {"the selection dropped", [this] { press(SDLK_LEFT); }},
            {"the pointer over the text", [this] { move_mouse(view_middle_x(), view_y(40)); }},
            {"the pointer over the scrollbar", [this] { move_mouse(scrollbar_x(), view_y(50)); }},
            {"the pointer off it again", [this] { move_mouse(view_middle_x(), view_y(40)); }},
            {"a scroll", [this] { press(SDLK_PAGEDOWN); }},
            {"a scroll back", [this] { press(SDLK_HOME, SDL_KMOD_CTRL); }},
            {"a menu opened", [this] { press(SDLK_O, SDL_KMOD_ALT); }},
            {"the menu closed", [this] { press(SDLK_ESCAPE); }},
            {"the page's menu opened", [this] { click(view_middle_x(), view_y(30), SDL_BUTTON_RIGHT); }},
            {"the page's menu closed", [this] { press(SDLK_ESCAPE); }},
            {"the find bar opened", [this] { press(SDLK_F, SDL_KMOD_CTRL); }},
            {"a search typed", [this] { type("para"); }},
            {"the find bar closed", [this] { press(SDLK_ESCAPE); }},
            {"typing after it", [this] { type("q"); }},
            {"the outline opened",
             [this] {
                 command(UiCommand::ToggleOutline);
                 EXPECT_TRUE(app().tool(WindowKind::Outline).open);
             }},
            {"typing beside it", [this] { type("r"); }},
            {"the outline closed", [this] { command(UiCommand::ToggleOutline); }},
            {"typing where it was", [this] { type("s"); }},
            {"the view split",
             [this] {
                 command(UiCommand::IndependentTiles);
                 EXPECT_TRUE(app().split);
             }},
            {"typing in a tile", [this] { type("t"); }},
            {"the tiles joined",
             [this] {
                 command(UiCommand::JoinKeepLeft);
                 EXPECT_FALSE(app().split);
             }},
            {"typing in the one view", [this] { type("u"); }},
            {"the pointer over the menu bar", [this] { move_mouse(20, 10); }},
            {"a menu opened over the tool bar", [this] { click(20, 10); }},
            {"the next menu", [this] { move_mouse(60, 10); }},
            {"the menu closed again", [this] { press(SDLK_ESCAPE); }},
            {"the pointer over the scrollbar after the menu",
             [this] { move_mouse(scrollbar_x(), view_y(50)); }},
            {"the pointer over a tool button", [this] { move_mouse(14, 60); }},
            {"the pointer resting there for its tip", [&clock] { clock.advance(1500); }},
            {"the pointer along the tab strip", [this] { move_mouse(120, 125); }},
            {"the pointer back in the text", [this] { move_mouse(view_middle_x(), view_y(60)); }},
            {"a message in the status line", [this] { flash_status(app(), "A message for a while"); }},
            {"the message run out", [&clock] { clock.advance(5000); }},
        };
    }
};

TEST(WindowCopies, CopyOnlyWhatChangedOrWasDrawnOverOnceTheWindowHoldsThePicture)
{
    WindowCopies copies;
    const Rect area{0, 100, 800, 500};
    const int picture = 0;
    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &picture, area, std::vector<Rect>{}), std::vector<Rect>{area})
        << "the window does not hold the picture yet";
    note_drawn(copies, {300, 140, 2, 20});  // a caret
    note_drawn(copies, {0, 0, 1024, 60});   // a bar, above the view

    begin_copies(copies, true, 1024, 768);
    const std::vector<Rect> painted = {{0, 200, 800, 16}};
    EXPECT_EQ(rows_to_copy(copies, kMainView, &picture, area, painted),
              (std::vector<Rect>{{0, 140, 800, 20}, {0, 300, 800, 16}}));

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &picture, area, std::nullopt), std::vector<Rect>{area})
        << "the picture was painted whole";

    const int other = 0;
    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &other, area, std::vector<Rect>{}), std::vector<Rect>{area});

    begin_copies(copies, true, 1024, 700);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &other, area, std::vector<Rect>{}), std::vector<Rect>{area})
        << "the window has a new size";

    begin_copies(copies, false, 1024, 700);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &other, area, std::vector<Rect>{}), std::vector<Rect>{area})
        << "the renderer does not keep the window's pixels";
}

TEST(WindowCopies, CopyAPictureOfTheChromeOnlyWhereSomethingElseDrewOverIt)
{
    WindowCopies copies;
    const Rect bar{0, 30, 1024, 80};
    const std::uint64_t picture = new_picture_number();
    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, picture, bar), std::vector<Rect>{bar}) << "not in the window yet";
    note_drawn(copies, {0, 108, 1024, 4});  // the soft edge of the bar below

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, picture, bar), (std::vector<Rect>{{0, 108, 1024, 2}}))
        << "its own copy does not count against it";
    note_drawn(copies, {300, 50, 200, 30});  // a tip over it, after it

    begin_copies(copies, true, 1024, 768);
    note_drawn(copies, {900, 35, 50, 10});  // a menu under it, before it
    EXPECT_EQ(picture_rows_to_copy(copies, picture, bar),
              (std::vector<Rect>{{0, 35, 1024, 10}, {0, 50, 1024, 30}}));
    const std::uint64_t below = new_picture_number();
    copies.drawn.push_back({{0, 108, 1024, 2}, below});  // the soft edge of the bar below, under its number

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, picture, bar, below), (std::vector<Rect>{{0, 35, 1024, 10}}))
        << "the bar below answers for its edge";
    copies.drawn.push_back({{0, 108, 1024, 2}, below});

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, picture, bar), (std::vector<Rect>{{0, 108, 1024, 2}}))
        << "the bar below does not answer for its edge";

    begin_copies(copies, true, 1024, 768);
    const std::uint64_t repainted = new_picture_number();
    EXPECT_EQ(picture_rows_to_copy(copies, repainted, bar), std::vector<Rect>{bar}) << "painted anew";

    begin_copies(copies, true, 1024, 768);
    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, repainted, bar), std::vector<Rect>{bar})
        << "a frame went without it";

    begin_copies(copies, false, 1024, 768);
    EXPECT_EQ(picture_rows_to_copy(copies, repainted, bar), std::vector<Rect>{bar})
        << "the renderer does not keep the window's pixels";
}

TEST(WindowCopies, ATilesCopyCountsAgainstAPictureOfTheChromeOverItButNotAgainstTheTile)
{
    WindowCopies copies;
    const Rect view{0, 100, 800, 500};
    const Rect dialog{200, 150, 400, 300};
    const int tile = 0;
    const std::uint64_t picture = new_picture_number();
    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &tile, view, std::vector<Rect>{}), std::vector<Rect>{view});
    EXPECT_EQ(picture_rows_to_copy(copies, picture, dialog), std::vector<Rect>{dialog});

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(rows_to_copy(copies, kMainView, &tile, view, std::vector<Rect>{}),
              (std::vector<Rect>{{0, 150, 800, 300}}))
        << "the rows that the dialog drew over, and not those of the tile's own copy before";
    EXPECT_EQ(picture_rows_to_copy(copies, picture, dialog), std::vector<Rect>{dialog})
        << "the tile's copy drew over the dialog";
}

// Whatever the frames before drew, the window must show what a frame that copies every picture whole shows.
TEST_F(WindowCopy, LeavesNoStalePixelsAfterEditsScrollsMovesAndMenus)
{
    test::HeldClock clock;
    for (const auto& [name, step] : ordinary_steps(clock)) {
        step();
        run_frames(2);
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after " << name;
    }
}

// The status bar's boxes stay in the window while they say the same, and are drawn again where something drew
// over them: wholly or in a few rows, while their text changes and while it does not.
TEST_F(WindowCopy, ShowsTheStatusBarAsARepaintDoesWhereSomethingDrewOverPartOfIt)
{
    start_with(kNotes);
    run_frames(2);
    const Rect bar = status_bar_rect(app());
    ASSERT_GT(bar.h, 8);
    const auto draw_over = [this](const Rect& rect) {
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        const SDL_FRect place = float_rect(rect);
        SDL_RenderFillRect(app().sdl_renderer, &place);
        note_drawn(app().window_copies, rect);
    };
    const Steps steps = {
        {"nothing", [] {}},
        {"a few of its rows drawn over",
         [&] {
             draw_over({bar.x, bar.y + bar.h / 2, bar.w, 3});
         }},
        {"its right end drawn over",
         [&] {
             draw_over({bar.right() - 60, bar.y + 4, 60, bar.h - 6});
         }},
        {"a letter, which changes the counts", [this] { type("x"); }},
        {"a letter with rows drawn over",
         [&] {
             draw_over({bar.x, bar.y + 5, bar.w, 2});
             type("y");
         }},
        {"a message", [this] { flash_status(app(), "A message for a while"); }},
        {"the message's rows drawn over",
         [&] {
             draw_over({bar.x, bar.y + bar.h - 5, bar.w / 2, 3});
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        run_frames(2);
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after " << name;
    }
}

// A menu of the bar lies over part of the window; the rest of it, the views and the tab strip among it, must
// show what it showed before the menu opened, however the menu was opened and whatever the views are.
TEST_F(WindowCopy, ShowsTheViewsBesideAnOpenMenuOfTheBar)
{
    test::HeldClock clock;
    start_with(kNotes);
    const int width = app().window_copies.window_w;
    // Far from the menus at either end of the bar, below the bar itself.
    const Rect left_side{0, 40, width / 5, app().window_copies.window_h - 40};
    const Rect right_side{width * 3 / 5, 40, width / 5, left_side.h};
    const auto strip = [this](const Rect& part) {
        const std::string pixels = window_pixels();
        const std::size_t pitch = pixels.size() / static_cast<std::size_t>(app().window_copies.window_h);
        std::string rows;
        for (int y = part.y; y < part.y + part.h; ++y)
            rows.append(pixels, y * pitch + static_cast<std::size_t>(part.x) * 4,
                        static_cast<std::size_t>(part.w) * 4);
        return rows;
    };
    const std::pair<const char*, std::function<void()>> arrangements[] = {
        {"one view", [] {}},
        {"the outline docked", [this] { command(UiCommand::ToggleOutline); }},
        {"the view split", [this] { command(UiCommand::IndependentTiles); }},
    };
    for (const auto& [arrangement, arrange] : arrangements) {
        arrange();
        move_mouse(static_cast<float>(width / 2), view_y(50));
        run_frames(2);
        const std::pair<const char*, std::function<void()>> openings[] = {
            {"Alt+E", [this] { press(SDLK_E, SDL_KMOD_ALT); }},
            {"a click on the first titles", [this] { click(45, 10); }},
            {"the pointer along the bar", [this] { move_mouse(100, 10); }},
            {"Alt+V", [this] { press(SDLK_V, SDL_KMOD_ALT); }},
            {"Right", [this] { press(SDLK_RIGHT); }},
            {"Left", [this] { press(SDLK_LEFT); }},
        };
        for (const auto& [opening, open] : openings) {
            const std::string before = strip(right_side);
            open();
            run_frames(2);
            EXPECT_TRUE(strip(right_side) == before) << opening << ", with " << arrangement;
            press(SDLK_ESCAPE);
            move_mouse(static_cast<float>(width / 2), view_y(50));
            run_frames(2);
        }
        const std::string before = strip(left_side);
        press(SDLK_H, SDL_KMOD_ALT);
        run_frames(2);
        EXPECT_TRUE(app().ui->popup_open());
        EXPECT_TRUE(strip(left_side) == before) << "Alt+H, with " << arrangement;
        press(SDLK_ESCAPE);
    }
}

/// Keeps a screen as the parts that each frame sent to it left it.
class ScreenCopy : public WindowCopy {
protected:
    void after_frame() override
    {
        if (test::take_sent_parts(screen, window_pixels(), app().window_copies.window_w,
                                  app().renderer.sent()))
            ++frames_sent_in_part;
    }

    std::string screen;
    int frames_sent_in_part = 0;
};

// Only the parts that a frame painted go to the screen, which must show all the same what the window holds.
TEST_F(ScreenCopy, ShowsAllThatTheWindowHoldsThoughOnlyThePaintedPartsAreSent)
{
    test::HeldClock clock;
    for (const auto& [name, step] : ordinary_steps(clock)) {
        step();
        run_frames(2);
        EXPECT_TRUE(screen == window_pixels()) << "after " << name;
    }
    EXPECT_GT(frames_sent_in_part, 0);

    SDL_Event exposed{};
    exposed.type = SDL_EVENT_WINDOW_EXPOSED;
    send(exposed);
    EXPECT_EQ(parts_painted(app().window_copies), std::nullopt) << "an exposed window is sent whole";
}

TEST_F(WindowCopy, AFrameThatChangesNothingPaintsNothingOfTheViewAwayFromTheCaret)
{
    test::HeldClock clock;
    start_with(kNotes);
    run_frames(2);
    const int quiet_row = static_cast<int>(view_y(70));
    run_frames();
    const std::optional<std::vector<Rect>> rows = parts_painted(app().window_copies);
    ASSERT_TRUE(rows);
    for (const Rect& painted : *rows)
        EXPECT_FALSE(painted.y <= quiet_row && quiet_row < painted.bottom())
            << "rows " << painted.y << " to " << painted.bottom();
}

/// Counts the rows of the window that the frames send to the screen.
class SentRows : public WindowCopy {
protected:
    void after_frame() override
    {
        std::vector<std::pair<int, int>> spans;
        for (const Rect& part :
             parts_painted(app().window_copies).value_or(std::vector<Rect>{{0, 0, 0, 1 << 20}}))
            spans.emplace_back(part.y, part.bottom());
        std::ranges::sort(spans);
        int reached = std::numeric_limits<int>::min();
        for (const auto& [top, bottom] : spans) {
            sent += std::max(0, bottom - std::max(top, reached));
            reached = std::max(reached, bottom);
        }
    }

    int sent = 0;
};

// A blink of the caret, or a pointer that moves over the text, changes a few rows of a long document's
// view: the scrollbar beside it, with its marks, shows as it did and is not sent again.
TEST_F(SentRows, SendsOnlyTheRowsOfTheViewThatAFrameChanged)
{
    std::string text;
    for (int section = 0; section < 60; ++section)
        text += "## Section\n\nA paragraph under a heading, which the scrollbar marks.\n\n";
    start_with(text);
    test::HeldClock clock;
    click(view_middle_x(), view_y(20));
    run_frames(3);
    const Steps steps = {
        {"the caret's blink", [&clock] { clock.advance(600); }},
        {"the caret shown again", [&clock] { clock.advance(600); }},
        {"the pointer over the text", [this] { move_mouse(view_middle_x(), view_y(70)); }},
    };
    for (const auto& [name, step] : steps) {
        sent = 0;
        step();
        run_frames(3);
        EXPECT_LT(sent, pane().view_h / 2) << "after " << name;
    }
}

TEST(WindowCopies, SendOnlyThePaintedPartsOfAWindowThatKeepsItsPixels)
{
    WindowCopies copies;
    begin_copies(copies, true, 1024, 768);
    note_drawn(copies, {300, 140, 2, 20});
    EXPECT_EQ(parts_painted(copies), std::nullopt) << "the first frame";

    begin_copies(copies, true, 1024, 768);
    note_drawn(copies, {300, 140, 2, 20});
    note_repainted(copies, {0, 150, 800, 30});
    note_drawn(copies, {0, 700, 1024, 20});
    EXPECT_EQ(parts_painted(copies),
              (std::vector<Rect>{{300, 140, 2, 10}, {0, 150, 800, 30}, {0, 700, 1024, 20}}));

    begin_copies(copies, true, 1024, 768);
    EXPECT_EQ(parts_painted(copies), std::vector<Rect>{}) << "nothing painted, nothing sent";
    note_drawn_anywhere(copies);
    EXPECT_EQ(parts_painted(copies), std::nullopt) << "the whole window";

    note_screen_lost(copies);
    begin_copies(copies, true, 1024, 768);
    note_drawn(copies, {300, 140, 2, 20});
    EXPECT_EQ(parts_painted(copies), std::nullopt) << "the screen lost what it showed";

    begin_copies(copies, false, 1024, 768);
    note_drawn(copies, {300, 140, 2, 20});
    EXPECT_EQ(parts_painted(copies), std::nullopt) << "the window does not keep its pixels";
}

// A jump by a page paints the window first and the view's picture after the frame is shown; the frames
// after it, which copy only what they must of that picture, must show what the window showed.
TEST_F(WindowCopy, LeavesNoStalePixelsAfterJumpsByAPage)
{
    std::string text(kNotes);
    for (int copy = 0; copy < 40; ++copy)
        text += "\nA paragraph among many, some with `code` and a [link](x.md), to jump through.\n";
    start_with(text);
    test::HeldClock clock;
    click(view_middle_x(), view_y(20));
    run_frames(2);
    const double top = pane().scroll_y;
    press(SDLK_PAGEDOWN);
    run_frames();
    ASSERT_GT(2 * (pane().scroll_y - top), static_cast<float>(pane().view_h)) << "a jump by most of a view";
    const Steps jumps = {
        {"a page down", [] {}},
        {"the caret's blink", [&clock] { clock.advance(600); }},
        {"typing after the jump", [this] { type("xy"); }},
        {"another page down", [this] { press(SDLK_PAGEDOWN); }},
        {"a page up", [this] { press(SDLK_PAGEUP); }},
        {"a line down", [this] { press(SDLK_DOWN); }},
        {"the end", [this] { press(SDLK_END, SDL_KMOD_CTRL); }},
        {"typing at the end", [this] { type("z"); }},
    };
    for (const auto& [name, step] : jumps) {
        step();
        run_frames();
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after " << name;
    }
}

/// A text of many pages.
std::string many_pages()
{
    std::string text(kNotes);
    for (int copy = 0; copy < 60; ++copy)
        text += "\nA paragraph among many, some with `code` and a [link](x.md), to page through.\n";
    return text;
}

// A letter that widens a table's column moves every other column, so that most of the view's picture is to
// be painted anew though the view does not scroll: the window is painted first, and the picture after the
// frame is sent. What the key's frame sends, and what the frames after it leave, show what a whole
// repaint shows.
TEST_F(ScreenCopy, ShowsLettersThatMoveEveryColumnOfATableAsAWholeRepaintDoes)
{
    std::string text = "| Identifier | What it does |\n|---|---|\n";
    for (int row = 0; row < 40; ++row)
        text += "| `name" + std::to_string(row) +
                "` | a cell of words long enough to wrap over a few lines of its column, so that a column "
                "that moves by a fraction of a pixel breaks it again |\n";
    start_with(text);
    test::HeldClock clock;
    press(SDLK_HOME, SDL_KMOD_CTRL);
    run_frames(2);
    const Steps keys = {
        {"a letter in the header's first cell", [this] { type("Q"); }},
        {"another letter there", [this] { type("W"); }},
        {"the caret's blink",
         [this, &clock] {
             clock.advance(600);
             run_frames();
         }},
        {"a letter after the blink", [this] { type("E"); }},
        {"a deletion", [this] { press(SDLK_BACKSPACE); }},
        {"a line down", [this] { press(SDLK_DOWN); }},
        {"a letter in a cell of the body", [this] { type("R"); }},
    };
    for (const auto& [name, key] : keys) {
        const double scroll = pane().scroll_y;
        key();
        EXPECT_EQ(pane().scroll_y, scroll) << name << " does not scroll the view";
        const std::string sent = screen;
        EXPECT_TRUE(sent == whole_frame()) << "the frame of " << name;
        run_frames(2);
        const std::string settled = screen;
        EXPECT_TRUE(settled == whole_frame()) << "the frames after " << name;
    }
}

/// A table whose first column is as wide as its header, so that a letter in a cell of that column, once the
/// cell is the widest, moves every column after it, among text above and below it to scroll through.
std::string table_among_text(int rows)
{
    std::string text = "# A table\n\nA paragraph above the table, with `code` and a [link](x.md).\n\n";
    text += "| Key | What it does | Note |\n|---|---|---|\n";
    for (int row = 0; row < rows; ++row)
        text +=
            "| k" + std::to_string(row % 10) +
            " | a cell of words long enough to wrap over a few lines of its column, so that a column that "
            "moves by a fraction of a pixel breaks it again | a [link](y.md) and `code` |\n";
    return text + "\nA paragraph below the table.\n";
}

class ColumnsMoved : public ScreenCopy {
protected:
    /// Puts the caret at the end of a cell of the table's first column in the middle of the focused view,
    /// whose text begins with `initial`, by a click on it.
    void click_into_first_column(char32_t initial = U'k')
    {
        const LayoutResult& layout = pane().layout;
        const double middle = pane().scroll_y + pane().view_h / 2.0;
        const PositionedGlyph* nearest = nullptr;
        for (std::size_t number = 0; number + 1 < layout.glyphs.size(); ++number) {
            const PositionedGlyph& glyph = layout.glyphs[number];
            const char32_t next = layout.glyphs[number + 1].code_point;
            if (glyph.code_point == initial && (next == U'e' || (next >= U'0' && next <= U'9')) &&
                (!nearest || std::abs(glyph.y - middle) < std::abs(nearest->y - middle)))
                nearest = &glyph;
        }
        ASSERT_NE(nearest, nullptr);
        click(static_cast<float>(pane().view_x) + nearest->x + 1,
              static_cast<float>(nearest->y - pane().scroll_y + pane().view_y - 4));
        press(SDLK_END);
        run_frames(2);
    }

    /// Whether the latest frame sent most of the focused view to the screen, as a letter that moves every
    /// column of the table in it has a frame do.
    bool sends_most_of_the_view()
    {
        const Renderer::Sent& sent = app().renderer.sent();
        if (sent.whole)
            return true;
        const Rect view{pane().view_x, pane().view_y, pane().view_w, pane().view_h};
        std::int64_t covered = 0;
        for (const Rect& part : sent.parts) {
            const int w = std::min(part.right(), view.right()) - std::max(part.x, view.x);
            const int h = std::min(part.bottom(), view.bottom()) - std::max(part.y, view.y);
            if (w > 0 && h > 0)
                covered += static_cast<std::int64_t>(w) * h;
        }
        return 2 * covered >= static_cast<std::int64_t>(view.w) * view.h;
    }

    /// What the window shows when every picture of the views is painted anew, through the renderer, and
    /// copied whole: nothing that the frames before painted, copied or sent is kept.
    std::string repainted_frame()
    {
        for (Pane& each : app().panes) {
            each.raster.valid = false;
            each.raster.late.reset();
        }
        return whole_frame();
    }

    /// Letters into the focused view that each move the columns of its table, then undo until its text is as
    /// it was, each step of which must show what a whole repaint shows: as the key's frame sent it, once
    /// the frames after it settled, after the caret's blink, which shows the pictures where the caret was,
    /// and its return, and from the views' pictures copied whole.
    void expect_letters_shown_as_repainted(const std::string& letters, test::HeldClock& clock,
                                           const std::string& where)
    {
        const std::string before = markup();
        std::vector<std::pair<std::string, std::function<void()>>> steps;
        for (const char letter : letters)
            steps.emplace_back(std::string("the letter ") + letter,
                               [this, letter] { type(std::string(1, letter)); });
        for (std::size_t undo = 0; undo < letters.size(); ++undo)
            steps.emplace_back("an undo", [this, before] {
                if (markup() != before)
                    press(SDLK_Z, SDL_KMOD_CTRL);
            });
        std::size_t moving = 0;
        for (const auto& [name, step] : steps) {
            const double scroll = pane().scroll_y;
            step();
            ASSERT_EQ(pane().scroll_y, scroll) << where << ": " << name << " moves no columns in place";
            if (sends_most_of_the_view())
                ++moving;
            const std::string sent = screen;
            run_frames(2);
            const std::string settled = screen;
            clock.advance(600);
            run_frames();
            const std::string blinked = screen;
            clock.advance(400);
            run_frames();
            const std::string shown_again = screen;
            const std::string from_pictures = whole_frame();
            const std::string repainted = repainted_frame();
            EXPECT_TRUE(sent == repainted) << where << ", the frame of " << name;
            EXPECT_TRUE(settled == repainted) << where << ", the frames after " << name;
            EXPECT_TRUE(shown_again == repainted) << where << ", the caret shown again after " << name;
            EXPECT_TRUE(from_pictures == repainted) << where << ", the pictures after " << name;
            clock.advance(600);
            EXPECT_TRUE(blinked == repainted_frame()) << where << ", the blink after " << name;
            clock.advance(400);
        }
        EXPECT_EQ(markup(), before) << where << ": undo takes the letters back";
        EXPECT_GE(2 * moving, steps.size()) << where << ": most of the steps move the table's columns";
    }
};

// Where a letter moves every column, the window is painted first and the view's picture after the frame is
// sent, from the window's pixels but where anything drew over them. Whatever drew there, the screen and the
// pictures show what a whole repaint shows: with the caret at the top, in the middle and at the end of the
// table, scrolled, with find marks and a selection in view, and in either tile of a split.
TEST_F(ColumnsMoved, LettersShowWhatAWholeRepaintShows)
{
    test::HeldClock clock;
    start_with(table_among_text(60));
    run_frames(2);
    const auto focus_tile = [this](int view) {
        click(static_cast<float>(app().panes[view].view_x + 40),
              static_cast<float>(app().panes[view].view_y + 40));
        run_frames(2);
        ASSERT_EQ(app().focus, view);
    };
    const auto header = [this] {
        press(SDLK_HOME, SDL_KMOD_CTRL);
        run_frames(2);
        click_into_first_column('K');
    };
    const auto halfway = [this] {
        scroll_view_to(app(), pane(), pane_max_scroll(app(), pane()) / 2);
        run_frames(2);
        click_into_first_column();
    };
    const auto last_row = [this] {
        press(SDLK_END, SDL_KMOD_CTRL);
        run_frames(2);
        click_into_first_column();
    };
    const std::vector<std::pair<std::string, std::function<void()>>> places = {
        {"the header's first cell", header},
        {"a cell halfway down", halfway},
        {"the last row's first cell", last_row},
        {"a cell with find marks in view",
         [this, halfway] {
             halfway();
             press(SDLK_F, SDL_KMOD_CTRL);
             type("cell");
             run_frames(2);
             click_into_first_column();
             ASSERT_TRUE(app().prompt.text == "cell");
         }},
        // Both tiles show the top, where no height above them is yet to be found.
        {"the header beside the other tile's selection",
         [this, header, focus_tile] {
             press(SDLK_ESCAPE);
             command(UiCommand::IndependentTiles);
             ASSERT_TRUE(app().split);
             run_frames(2);
             focus_tile(kSplitView);
             press(SDLK_HOME, SDL_KMOD_CTRL);
             press(SDLK_A, SDL_KMOD_CTRL);
             focus_tile(kMainView);
             header();
         }},
        {"a cell of the split's second tile",
         [this, focus_tile] {
             focus_tile(kSplitView);
             press(SDLK_HOME, SDL_KMOD_CTRL);
             run_frames(2);
             click_into_first_column();
         }},
    };
    for (const auto& [where, go] : places) {
        go();
        run_frames(2);
        expect_letters_shown_as_repainted("WWWWWW", clock, where);
    }
}

// The frames after a key, in which the chrome settles and a reader's next page is painted ahead, paint
// again what looks as it did, such as the caret's line and the bars' soft edges: none of it goes to the
// screen, which is sent nothing more until the caret blinks. The band laid out around the page ahead
// leaves the scrollbar's marks of the sections where they stood.
TEST_F(ScreenCopy, SendsNothingAfterAKeysFrameUntilTheCaretBlinks)
{
    test::HeldClock clock;
    std::string text;
    for (int chapter = 1; chapter <= 12; ++chapter) {
        text += "# Chapter " + std::to_string(chapter) + "\n\n## Its first part\n\n";
        for (int paragraph = 0; paragraph < 6; ++paragraph)
            text += "A paragraph among many, some with `code` and a [link](x.md), to page through.\n\n";
        text += "## Its second part\n\nThe last paragraph of the chapter.\n\n";
    }
    start_with(text);
    click(view_middle_x(), view_y(20));
    type("x");
    const Steps keys = {
        {"a letter", [this] { type("y"); }},
        {"a line break", [this] { press(SDLK_RETURN); }},
        {"a page down", [this] { press(SDLK_PAGEDOWN); }},
        {"another page down", [this] { press(SDLK_PAGEDOWN); }},
        {"a page up", [this] { press(SDLK_PAGEUP); }},
    };
    for (const auto& [name, key] : keys) {
        // Long enough for all that the pointer and the keys before may still set off.
        clock.advance(3000);
        run_frames(3);
        key();
        const Ticks pressed = now_ticks();
        const auto caret_shown = [this] {
            return (now_ticks() - app().blink_start) % kBlinkPeriodMs < kBlinkShownMs;
        };
        const bool shown = caret_shown();
        // Frames come at the display's rate while the chrome settles, and the loop rests after.
        while (true) {
            clock.advance(kFrameMs);
            run_frames();
            const Renderer::Sent& sent = app().renderer.sent();
            if (caret_shown() != shown)
                break;
            EXPECT_TRUE(!sent.whole && sent.parts.empty())
                << "after " << name << ", " << now_ticks() - pressed << " ms on: "
                << (sent.whole ? "the whole window" : std::to_string(sent.parts.size()) + " parts");
        }
        EXPECT_FALSE(app().renderer.sent().parts.empty()) << "the caret's blink, after " << name;
        EXPECT_TRUE(screen == window_pixels()) << "after " << name;
    }
}

// Once a reader's page keys pause, the page that the next Page Down would show is painted ahead, and the
// key shows that picture rather than painting the page again, copying into the window only the rows in which
// it differs from the page before. A writer's pause paints nothing ahead.
TEST_F(WindowCopy, APageDownShowsThePagePaintedAheadWhileInputPaused)
{
    test::HeldClock clock;
    start_with(many_pages());
    click(view_middle_x(), view_y(20));
    type("x");
    clock.advance(200);
    run_frames(2);
    EXPECT_FALSE(pane().raster.ahead) << "a pause in typing paints no page ahead";
    press(SDLK_PAGEDOWN);
    run_frames(2);
    EXPECT_FALSE(pane().raster.ahead) << "nothing is painted ahead while input comes";
    clock.advance(200);
    run_frames();
    ASSERT_TRUE(pane().raster.ahead);
    const SDL_Texture* ahead = pane().raster.spare.get();

    send_page_down(true);
    EXPECT_EQ(pane().raster.texture.get(), ahead) << "the key takes the page painted ahead";
    const std::optional<std::vector<Rect>> sent = parts_painted(app().window_copies);
    ASSERT_TRUE(sent);
    const Rect view{pane().view_x, pane().view_y, pane().view_w, pane().view_h};
    long sent_of_view = 0;
    for (const Rect& part : *sent) {
        const int w = std::min(part.right(), view.right()) - std::max(part.x, view.x);
        const int h = std::min(part.bottom(), view.bottom()) - std::max(part.y, view.y);
        sent_of_view += w > 0 && h > 0 ? static_cast<long>(w) * h : 0;
    }
    EXPECT_LT(sent_of_view, static_cast<long>(view.w) * view.h * 9 / 10)
        << "what is alike in both pages is neither copied nor sent again";
    send_page_down(false);
    const std::string shown = window_pixels();
    release_pane_rasters(app());
    EXPECT_TRUE(shown == whole_frame()) << "the page shown is the page painted afresh";
}

// A reader pages on and on, pausing at each page: every key after a first move takes the page painted ahead,
// also those that go past what the view had laid out when it came to rest, and the pause leaves the window
// as it was. No frame ends asking the next for a layout.
// At the end of the document the page ahead is the one above; in a split, each tile has its own.
TEST_F(WindowCopy, EveryPageKeyAfterAPauseShowsThePagePaintedAhead)
{
    std::string text(kNotes);
    for (int copy = 0; copy < 400; ++copy)
        text += "\nA paragraph of a long manual, with `code` and a [link](x.md) in it, to page through.\n";
    const std::vector<std::tuple<const char*, std::function<void()>, SDL_Keycode, int>> readings = {
        {"down from the top", [this] { press(SDLK_PAGEDOWN); }, SDLK_PAGEDOWN, 6},
        {"up from the end", [this] { press(SDLK_END, SDL_KMOD_CTRL); }, SDLK_PAGEUP, 1},
        {"down in a tile of a split",
         [this] {
             command(UiCommand::IndependentTiles);
             ASSERT_TRUE(app().split);
             press(SDLK_PAGEDOWN);
         },
         SDLK_PAGEDOWN, 4},
    };
    // A page painted ahead for the picture that the view now shows.
    const auto painted_ahead = [this] {
        const PaneRaster& raster = pane().raster;
        return raster.ahead && raster.ahead->key == raster.key && raster.ahead->scroll != raster.scroll;
    };
    for (const auto& [name, start, key, pages] : readings) {
        test::HeldClock clock;
        start_with(text);
        click(view_middle_x(), view_y(20));
        start();
        for (int page = 1; page <= pages; ++page) {
            run_frames(2);
            const std::string before = window_pixels();
            clock.advance(200);
            // The band ahead is laid out in a frame's layout step, not asked for by its drawing.
            bool layout_left_to_a_later_frame = false;
            ASSERT_TRUE(run_frames_until([&] {
                layout_left_to_a_later_frame = layout_left_to_a_later_frame || app().relayout;
                return painted_ahead();
            })) << name
                << ", page " << page;
            EXPECT_FALSE(layout_left_to_a_later_frame) << name << ", page " << page;
            EXPECT_TRUE(window_pixels() == before) << name << ", the pause before page " << page;
            const SDL_Texture* ahead = pane().raster.spare.get();

            press(key);
            EXPECT_EQ(pane().raster.texture.get(), ahead) << name << ", page " << page << " takes it";
            const std::string shown = window_pixels();
            release_pane_rasters(app());
            EXPECT_TRUE(shown == whole_frame()) << name << ", page " << page << " as painted afresh";
        }
    }
}

// A page painted ahead shows the view as it was when it was painted; whatever changed since, the key
// must show the page as it now is.
TEST_F(WindowCopy, APageDownShowsNoPagePaintedAheadThatNoLongerMatches)
{
    const auto narrow = [this] {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(app().window, &w, &h);
        SDL_SetWindowSize(app().window, w * 3 / 4, h);
        run_frames(2);
    };
    const auto add_lines = [this] {
        for (int line = 0; line < 3; ++line)
            press(SDLK_RETURN);
    };
    const auto nothing = [] {};
    // What happens before the pause, in which the page is painted ahead, and after it.
    const std::vector<std::tuple<const char*, std::function<void()>, std::function<void()>>> changes = {
        {"lines added above the next page", nothing, add_lines},
        {"the text zoomed", nothing, [this] { command(UiCommand::ZoomIn); }},
        {"the window narrowed", nothing, narrow},
        {"a selection that a page key made, which the next key drops",
         [this] { press(SDLK_PAGEDOWN, SDL_KMOD_SHIFT); }, nothing},
    };
    for (const auto& [name, before, after] : changes) {
        test::HeldClock clock;
        start_with(many_pages());
        click(view_middle_x(), view_y(20));
        press(SDLK_PAGEDOWN);
        before();
        clock.advance(200);
        run_frames();
        ASSERT_TRUE(pane().raster.ahead) << name;
        after();
        press(SDLK_PAGEDOWN);
        run_frames();
        const std::string shown = window_pixels();
        release_pane_rasters(app());
        EXPECT_TRUE(shown == whole_frame()) << "after " << name;
    }
}

// A page painted ahead goes to the screen only where it differs from the page before, with the caret
// and whatever lay over the view put right.
TEST_F(ScreenCopy, ShowsThePagesPaintedAheadWhole)
{
    test::HeldClock clock;
    start_with(many_pages());
    click(view_middle_x(), view_y(20));
    press(SDLK_PAGEDOWN);
    const auto painted_ahead = [this] {
        const PaneRaster& raster = pane().raster;
        return raster.ahead && raster.ahead->key == raster.key && raster.ahead->scroll != raster.scroll;
    };
    for (int page = 1; page <= 4; ++page) {
        if (page == 3) {
            move_mouse(view_middle_x(), view_y(50));
            clock.advance(1500);
        }
        run_frames(2);
        clock.advance(200);
        ASSERT_TRUE(run_frames_until(painted_ahead)) << "page " << page;
        ASSERT_TRUE(pane().raster.ahead_differs) << "page " << page;
        press(page % 2 == 0 ? SDLK_PAGEUP : SDLK_PAGEDOWN);
        run_frames(2);
        const std::string shown = screen;
        release_pane_rasters(app());
        EXPECT_TRUE(shown == whole_frame()) << "page " << page;
    }
}

// A Page Down goes to the screen before the chrome's frame runs, but only while nothing of the chrome lies
// over the view: a tip or a menu over it is drawn after the view, and the view alone would hide it.
TEST_F(WindowCopy, SendsAViewThatAPageDownMovedFirstOnlyWhereNothingLiesOverIt)
{
    start_with(many_pages());
    test::HeldClock clock;
    click(view_middle_x(), view_y(20));
    run_frames(2);
    const auto page_down = [this](const char* name, bool first) {
        for (const bool down : {true, false}) {
            send_page_down(down);
            if (down) {
                EXPECT_EQ(app().window_copies.sent > 0, first) << name;
            }
        }
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after a page down " << name;
    };
    page_down("with nothing over the view", true);

    move_mouse(view_middle_x(), view_y(50));
    run_frames();
    page_down("under the pointer", true);

    app().ui->open_context_menu(view_middle_x(), view_y(30));
    run_frames(2);
    ASSERT_TRUE(app().ui->popup_open());
    page_down("with the page's menu open", false);
    app().ui->close_popups();
    run_frames(2);

    // The tip that names a link hangs below the pointer, over the view.
    ASSERT_TRUE(point_at_a_link());
    clock.advance(1500);
    run_frames(2);
    page_down("with a tip over the view", false);
}

// A key typed into the text goes to the screen before the chrome's frame runs, as a Page Down does, and on
// the same terms; but not one that the find bar takes, for the bar shows it first.
TEST_F(WindowCopy, SendsAViewTypedIntoFirstOnlyWhereTheTextTakesTheKeysAndNothingLiesOverIt)
{
    struct Case {
        const char* name;
        std::function<void(test::HeldClock&)> before;
        SDL_Keycode key;
        /// What the key types, as the keyboard gives it between the press and the release.
        const char* text;
        bool first;
        bool into_text;
        int frames_after = 0;  ///< The find bar shows its answer to a letter in the frame after.
        bool scrolls = false;
    };
    const auto nothing = [](test::HeldClock&) {};
    const auto to_the_foot = [this](test::HeldClock&) {
        click(view_middle_x(), view_y(97));
        press(SDLK_END);
        // Away from any link there, whose tip would lie over the view.
        move_mouse(view_middle_x(), view_y(20));
    };
    const auto tip_over_the_view = [this](test::HeldClock& clock) {
        ASSERT_TRUE(point_at_a_link());
        clock.advance(1500);
        run_frames(2);
    };
    // In pages the bar below them is drawn with the view, and goes with it.
    const auto in_pages = [this](test::HeldClock&) {
        press(SDLK_F8);
        run_frames(2);
        ASSERT_TRUE(pane().paged_live);
        click(view_middle_x(), view_y(20));
        run_frames(2);
    };
    const Case cases[] = {
        {"a letter with nothing over the view", nothing, SDLK_Z, "z", true, true},
        {"a letter in pages with nothing over them", in_pages, SDLK_Z, "z", true, true},
        {"a letter in pages with the page's menu open",
         [&](test::HeldClock& clock) {
             in_pages(clock);
             app().ui->open_context_menu(view_middle_x(), view_y(30));
             run_frames(2);
             ASSERT_TRUE(app().ui->popup_open());
         },
         SDLK_Z, "z", false, false},
        {"a line break at the foot of the view, which scrolls it", to_the_foot, SDLK_RETURN, nullptr, true,
         true, 0, true},
        {"a letter into the find bar", [this](test::HeldClock&) { press(SDLK_F, SDL_KMOD_CTRL); }, SDLK_Z,
         "z", false, false, 1},
        {"a letter with the page's menu open",
         [this](test::HeldClock&) {
             app().ui->open_context_menu(view_middle_x(), view_y(30));
             run_frames(2);
             ASSERT_TRUE(app().ui->popup_open());
         },
         SDLK_Z, "z", false, false},
        {"a letter with a tip over the view", tip_over_the_view, SDLK_Z, "z", false, true},
    };
    // The key's press, its text and its release, taken in one frame.
    const auto type_key = [this](const Case& each) {
        for (const SDL_EventType type : {SDL_EVENT_KEY_DOWN, SDL_EVENT_TEXT_INPUT, SDL_EVENT_KEY_UP}) {
            SDL_Event event{};
            event.type = type;
            if (type == SDL_EVENT_TEXT_INPUT) {
                if (!each.text)
                    continue;
                event.text.windowID = SDL_GetWindowID(app().window);
                event.text.text = each.text;
            } else {
                event.key.windowID = SDL_GetWindowID(app().window);
                event.key.key = each.key;
                event.key.scancode = SDL_GetScancodeFromKey(each.key, nullptr);
                event.key.down = type == SDL_EVENT_KEY_DOWN;
            }
            SDL_PushEvent(&event);
        }
        run_frames();
    };
    for (const Case& each : cases) {
        start_with(many_pages());
        test::HeldClock clock;
        click(view_middle_x(), view_y(20));
        run_frames(2);
        each.before(clock);
        const std::uint64_t edits = buffer().edits;
        const double scroll = pane().scroll_y;
        type_key(each);
        EXPECT_EQ(app().window_copies.sent > 0, each.first) << each.name;
        EXPECT_EQ(buffer().edits != edits, each.into_text) << each.name;
        EXPECT_EQ(pane().scroll_y > scroll, each.scrolls) << each.name;
        run_frames(each.frames_after);
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after " << each.name;
    }
}

// At a large scale the caret reaches further below its baseline than a small one does; every pixel of it
// that a move or a blink leaves behind must be painted over again.
TEST_F(WindowCopy, LeavesNoCaretBehindAtALargeScale)
{
    ui_scale = 2;
    start_with(kNotes);
    test::HeldClock clock;
    click(view_middle_x(), view_y(20));
    run_frames(2);
    for (int step = 0; step < 12; ++step) {
        press(SDLK_RIGHT);
        run_frames();
    }
    for (const char* blink : {"the caret hidden", "the caret shown again", "the caret hidden again"}) {
        clock.advance(600);
        run_frames(2);
        const std::string kept = window_pixels();
        EXPECT_TRUE(kept == whole_frame()) << "after " << blink;
    }
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// A dialog, a tip or a menu is drawn after the views and lies over them: whatever the views and the page
// bar paint under it, the window and the screen must show it whole, as a whole repaint does.
TEST_F(ScreenCopy, ShowsWholeWhatTheChromeDrawsOverTheViews)
{
    test::HeldClock clock;
    start_with(many_pages());
    const auto resize = [this](int w, int h) {
        SDL_SetWindowSize(app().window, w, h);
        run_frames(2);
    };
    int window_w = 0;
    int window_h = 0;
    SDL_GetWindowSize(app().window, &window_w, &window_h);
    const Steps steps = {
        {"Preferences opened", [this] { command(UiCommand::Preferences); }},
        {"the pointer over the view beside it", [this] { move_mouse(view_middle_x() + 300, view_y(70)); }},
        {"a wait", [&clock] { clock.advance(1500); }},
        {"the window narrowed", [&] { resize(window_w * 3 / 4, window_h); }},
        {"the window widened again", [&] { resize(window_w, window_h); }},
        {"Preferences closed", [this] { command(UiCommand::Preferences); }},
        {"Credentials opened", [this] { command(UiCommand::Credentials); }},
        {"the pointer over the view beside them", [this] { move_mouse(view_middle_x() + 300, view_y(80)); }},
        {"paged reading", [this] { press(SDLK_F8); }},
        {"a page turned under them", [this] { press(SDLK_PAGEDOWN); }},
        {"Credentials closed", [this] { command(UiCommand::Credentials); }},
        {"Credentials opened over the pages", [this] { command(UiCommand::Credentials); }},
        {"another page turned under them", [this] { press(SDLK_PAGEDOWN); }},
        {"Credentials closed again", [this] { command(UiCommand::Credentials); }},
        {"scrolling again", [this] { press(SDLK_F8); }},
        {"the pointer on a button of the edit bar", [this] { move_mouse(24, 160); }},
        {"the pointer resting there for its tip", [&clock] { clock.advance(1500); }},
        {"the pointer on the next button", [this] { move_mouse(62, 160); }},
        {"the pointer resting there too", [&clock] { clock.advance(1500); }},
        {"a new page", [this] { press(SDLK_N, SDL_KMOD_CTRL); }},
        {"typing into it",
         [this] { type("A line typed on a page that is not saved, long enough to pass the menu"); }},
        {"a menu opened over it", [this] { press(SDLK_E, SDL_KMOD_ALT); }},
        {"the pointer down the menu", [this] { move_mouse(60, 300); }},
        {"the next menu", [this] { press(SDLK_RIGHT); }},
        {"the menu closed", [this] { press(SDLK_ESCAPE); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        run_frames(2);
        const std::string shown = screen;
        const std::string kept = window_pixels();
        const std::string whole = whole_frame();
        EXPECT_TRUE(kept == whole) << "the window, after " << name;
        EXPECT_TRUE(shown == whole) << "the screen, after " << name;
    }
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// The address bar's picture is painted again only where its drawing changed, as where the cursor of its
// field blinks; the letters beside that part must be as a whole repaint draws them.
TEST_F(WindowCopy, ShowsTextTypedIntoTheAddressFieldAsARepaintDoes)
{
    test::HeldClock clock;
    start_with(kNotes);
    press(SDLK_L, SDL_KMOD_CTRL);
    run_frames(2);
    // The field's cursor blinks to the chrome's own clock, which is held here by setting its phase.
    const auto blink = [this](bool shown) {
        ImGui::GetCurrentContext()->InputTextState.CursorAnim = shown ? 0.0F : 1.0F;
        run_frames();
    };
    for (const char* typed : {"a", "bc", "/path/of/some/length", "?x=1", " words"}) {
        type(typed);
        for (const bool shown : {false, true, false}) {
            blink(shown);
            const std::string kept = window_pixels();
            EXPECT_TRUE(kept == whole_frame())
                << "after typing " << typed << (shown ? ", the cursor shown" : ", the cursor hidden");
        }
    }
}

// The bookmarks panel is drawn from a picture of itself on the paper of its window: as letters go into its
// filter and come out again, its cursor blinks and the pointer passes over its buttons and rows, the window
// shows what a whole repaint shows.
TEST_F(WindowCopy, ShowsTheBookmarksPanelAsARepaintDoesWhileItsFilterIsTypedInto)
{
    test::HeldClock clock;
    start_with(kNotes);
    std::string folder = "Shelf 1";
    for (int level = 2; level <= 9; ++level)
        folder += "/Shelf " + std::to_string(level * 37);
    for (int page = 0; page < 40; ++page)
        add_bookmark(app(), Bookmark{.address = "https://example.org/page/" + std::to_string(page),
                                     .title = page % 3 == 0 ? "" : "Page " + std::to_string(page),
                                     .quote = page % 4 == 0 ? "a quoted passage" : "",
                                     .folder = page < 8 ? "" : folder});
    ASSERT_TRUE(toggle_tool_window(app(), WindowKind::Bookmarks));
    run_frames(4);
    const auto pictured = [] {
        return static_cast<const imgui_sdl3::ListPictures*>(ImGui::GetIO().BackendRendererUserData)
            ->holds("##bookmarks_panel_body");
    };
    const auto blink = [this](bool shown) {
        ImGui::GetCurrentContext()->InputTextState.CursorAnim = shown ? 0.0F : 1.0F;
        run_frames();
    };
    const auto matches = [&](const std::string& what) {
        const std::string kept = window_pixels();
        EXPECT_TRUE(pictured()) << what;
        EXPECT_TRUE(kept == whole_frame()) << what;
    };
    const auto take_back = [this](int letters) {
        for (int letter = 0; letter < letters; ++letter)
            press(SDLK_BACKSPACE);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a letter", [this] { type("p"); }},
        {"more letters", [this] { type("age/"); }},
        {"a letter that lists fewer", [this] { type("1"); }},
        {"a letter taken back", [&] { take_back(1); }},
        {"the filter emptied", [&] { take_back(5); }},
    };
    // Floating, and docked at either side, where the panel's window reaches the main window's left edge.
    for (const auto& [dock, where] :
         {std::pair{Dock::Floating, "floating"}, std::pair{Dock::Left, "on the left"},
          std::pair{Dock::Right, "on the right"}}) {
        if (dock != Dock::Floating)
            dock_window(app(), app().tool(WindowKind::Bookmarks), dock, 0, 0);
        run_frames(4);
        ASSERT_EQ(app().tool(WindowKind::Bookmarks).dock, dock);
        Rect panel;
        ASSERT_TRUE(place_panel(app(), WindowKind::Bookmarks, panel)) << where;
        for (int y = panel.y + 4; y < panel.y + 160 && !ImGui::GetIO().WantTextInput; y += 4) {
            click(static_cast<float>(panel.x + panel.w - 24), static_cast<float>(y));
            run_frames(3);
        }
        ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the filter took no keys " << where;
        for (const auto& [name, step] : steps) {
            step();
            const std::string after = std::string("after ") + name + ", " + where;
            for (const bool shown : {false, true}) {
                blink(shown);
                matches(after + (shown ? ", the cursor shown" : ", the cursor hidden"));
            }
            for (const auto& [x, y] :
                 {std::pair{panel.x + 30, panel.y + 14}, std::pair{panel.x + 60, panel.y + 200}}) {
                move_mouse(static_cast<float>(x), static_cast<float>(y));
                run_frames();
                matches(after + ", the pointer at " + std::to_string(x) + ", " + std::to_string(y));
            }
        }
        click(static_cast<float>(pane().view_x + pane().view_w / 2), view_y(50));
        run_frames(2);
    }
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// A window whose size changes and comes back between two frames has had its pixels made anew, though the
// frame finds it at the size it had.
TEST_F(WindowCopy, PaintsTheWindowWholeAfterItsSizeChangedAndCameBack)
{
    start_with(many_pages());
    press(SDLK_PAGEDOWN);
    run_frames(2);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(app().window, &w, &h);
    SDL_SetWindowSize(app().window, w - 100, h - 60);
    SDL_SetWindowSize(app().window, w, h);
    run_frames(2);
    const std::string kept = window_pixels();
    EXPECT_TRUE(kept == whole_frame());
}

}  // namespace
}  // namespace quorvel::app

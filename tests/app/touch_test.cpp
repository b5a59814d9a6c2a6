/*
 * Drives the touch handlers with made-up fingers and checks the gesture mode they settle on and
 * what it does to the view. A gesture is a down, some moves and an up with one finger id; the
 * handlers keep its progress in the app's touch state, which the tests read between the steps.
 * Long presses come from setting the press time back, and coasting from moving the held clock on.
 * The last test alone goes through the event dispatcher.
 */
#include <cmath>
#include <string>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/held_clock.h"
#include "app/input/event_dispatch.h"
#include "app/input/touch.h"
#include "app/shell/status_message.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "editing/selecting.h"

namespace quorvel::app {
namespace {

constexpr SDL_TouchID kScreen = 7;

/// Fingers on a touch screen, given to the handlers, which take them as the dispatcher has vetted them.
class Touch : public AppFixture {
protected:
    /// Held, the time between two touches is what a test says, however busy the machine is.
    test::HeldClock clock;

    Pane& pane() { return focused_pane(app()); }
    TouchState& touch() { return app().touch; }

    // SDL gives finger positions as fractions of the window, so the pixels the tests think in are
    // divided by its size: x 200 in a window 800 wide becomes 0.25.
    SDL_TouchFingerEvent finger(SDL_FingerID id, float x, float y)
    {
        SDL_TouchFingerEvent event{};
        event.touchID = kScreen;
        event.fingerID = id;
        event.x = x / static_cast<float>(app().window_w);
        event.y = y / static_cast<float>(app().window_h);
        return event;
    }

    void down(float x, float y, SDL_FingerID id = 1) { touch_finger_down(app(), finger(id, x, y)); }
    void move(float x, float y, SDL_FingerID id = 1) { touch_finger_motion(app(), finger(id, x, y)); }
    void up(float x, float y, SDL_FingerID id = 1) { touch_finger_up(app(), finger(id, x, y)); }

    float left() { return static_cast<float>(pane().view_x + 80); }
    float middle() { return static_cast<float>(pane().view_y + pane().view_h / 2); }

    // Long enough that the view has room to scroll; the blank lines make each line a paragraph of
    // its own.
    void start_long()
    {
        std::string text;
        for (int line = 0; line < 200; ++line)
            text += "Some words on a line of their own.\n\n";
        start_with(text);
    }
};

TEST_F(Touch, TenPixelsMakeAScrollThatCoastsOnceLifted)
{
    start_long();
    down(left(), middle());
    move(left(), middle() - 9);
    EXPECT_EQ(touch().mode, TouchMode::Pending);
    EXPECT_EQ(pane().scroll_y, 0);

    // The tenth pixel starts the scroll, and the nine before it count too: the view stands at 10,
    // not at 1.
    move(left(), middle() - 10);
    EXPECT_EQ(touch().mode, TouchMode::Scroll);
    EXPECT_EQ(pane().scroll_y, 10);
    move(left(), middle() - 40);
    EXPECT_EQ(pane().scroll_y, 40);

    up(left(), middle() - 40);
    EXPECT_EQ(touch().mode, TouchMode::Idle);
    EXPECT_TRUE(touch().coasting);
    clock.advance(20);
    run_frames(2);
    EXPECT_GT(pane().scroll_y, 40);
}

TEST_F(Touch, ATapPlacesTheCaretAndALongPressSelectsTheWord)
{
    start_long();
    const Selection at_start = pane().sel;
    down(left(), middle());
    // The press is made 400 ticks old instead of waiting; that is still a tap, while 500 below is
    // a long press.
    touch().down_tick = now_ticks() - 400;
    update_touch(app());
    EXPECT_EQ(touch().mode, TouchMode::Pending);
    up(left(), middle());
    EXPECT_NE(pane().sel.active, at_start.active);
    EXPECT_TRUE(pane().sel.empty());

    down(left(), middle());
    touch().down_tick = now_ticks() - 500;
    update_touch(app());
    EXPECT_EQ(touch().mode, TouchMode::SelectWords);
    EXPECT_TRUE(touch().popup_shown);
    const std::string word = selected_text(buffer().doc, pane().sel);
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(word.find(' '), std::string::npos) << word;
    up(left(), middle());
}

TEST_F(Touch, SpreadingTwoFingersEnlargesTheTextInProportion)
{
    start_long();
    const int before = view_zoom(app(), pane());
    down(left(), middle());
    down(left() + 100, middle(), 2);
    ASSERT_EQ(touch().mode, TouchMode::Pinch);
    const int size = touch().pinch_size;

    move(left() + 150, middle(), 2);
    // The fingers go from 100 to 150 pixels apart, a ratio of 1.5, and the size stops at 48: from
    // 16 it grows by 8 to 24, from 40 also by 8, as 60 is cut to 48.
    EXPECT_EQ(view_zoom(app(), pane()) - before, std::min<long>(std::lround(size * 1.5), 48) - size);
    // A third finger must not join the pinch, so the count stays at two.
    down(left() + 300, middle(), 3);
    EXPECT_EQ(touch().count, 2);
    up(left() + 150, middle(), 2);
    up(left(), middle());
    EXPECT_EQ(touch().mode, TouchMode::Idle);
}

TEST_F(Touch, ASwipeInFromTheEdgeShowsAHiddenDockButASteepOneScrolls)
{
    start_long();
    FloatWindow& window = app().tool(WindowKind::Backlinks);
    window.open = true;
    dock_window(app(), window, Dock::Left, 0, 0);
    set_dock_hidden(app(), Dock::Left, true);
    run_frames();

    down(5, middle());
    // 20 pixels across but 40 down is too steep for a swipe; 15 across and 5 down, further on, is
    // one.
    move(25, middle() + 40);
    EXPECT_EQ(touch().mode, TouchMode::Scroll);
    up(25, middle() + 40);
    EXPECT_TRUE(dock_hidden(app(), Dock::Left));

    down(5, middle());
    move(20, middle() + 5);
    EXPECT_EQ(touch().mode, TouchMode::EdgeSwipe);
    up(65, middle() + 20);
    EXPECT_FALSE(dock_hidden(app(), Dock::Left));
}

TEST_F(Touch, FingersOfTheMouseOrOfAnUnknownDeviceAreIgnored)
{
    start_long();
    for (const SDL_TouchID device : {SDL_MOUSE_TOUCHID, kScreen}) {
        SDL_Event event{SDL_EVENT_FINGER_DOWN};
        event.tfinger = finger(1, left(), middle());
        // Assigning the finger overwrote the whole event, its type included, so the type is set
        // again for the dispatcher to go by.
        event.tfinger.type = SDL_EVENT_FINGER_DOWN;
        event.tfinger.touchID = device;
        EXPECT_FALSE(from_touch_screen(event.tfinger));
        handle_event(app(), event);
        EXPECT_EQ(touch().count, 0);
    }
}

}  // namespace
}  // namespace quorvel::app

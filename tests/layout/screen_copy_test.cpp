/*
 * Paints single pixels into a small window and checks which rows a ScreenCopy answers as differing
 * from what it last took in. The first test gives each case a fresh window and copy; the second
 * carries one of each through a sequence, so its checks depend on the takes and paints before
 * them.
 */
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/drawing/screen_copy.h"

namespace quorvel {
namespace {

/// A window of one-byte pixels, which rows can be painted in.
struct Window {
    int w = 8;
    int h = 6;
    // Wider than a row's 8 pixels, so rows are not contiguous: pixel (1, 2) is byte 21, not 17.
    int pitch = 10;
    // Sized from pitch and h, so it must stay declared after them.
    std::vector<std::byte> bytes = std::vector<std::byte>(static_cast<std::size_t>(pitch * h));

    WindowPixels pixels() const { return {bytes.data(), w, h, pitch, 1}; }
    void paint(int x, int y)
    {
        ++reinterpret_cast<unsigned char&>(bytes[static_cast<std::size_t>(y * pitch + x)]);
    }
};

TEST(ScreenCopy, AnswersTheRowsOfEachPartThatLookOtherwiseThanTheScreenShows)
{
    const Rect left{0, 0, 4, 6};
    const Rect right{4, 0, 4, 6};
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> painted;
        std::vector<Rect> unchecked;
        std::vector<Rect> answered;
    };
    // Answers span their part's full width: (1, 2) and (3, 3) touch adjoining rows of the left
    // part and join into one rectangle two rows high. An unchecked rectangle overlapping a part
    // answers that part whole, even unpainted; one at row 9 meets neither part.
    const std::vector<Case> cases = {
        {"nothing painted", {}, {}, {}},
        {"one pixel", {{1, 2}}, {}, {{0, 2, 4, 1}}},
        {"rows running on, in each part", {{1, 2}, {3, 3}, {5, 5}}, {}, {{0, 2, 4, 2}, {4, 5, 4, 1}}},
        {"a part that was sent unchecked", {}, {{6, 1, 1, 1}}, {right}},
        {"an unchecked part elsewhere", {{0, 0}}, {{0, 9, 4, 1}}, {{0, 0, 4, 1}}},
    };
    for (const Case& each : cases) {
        Window window;
        ScreenCopy screen;
        screen.take_whole(window.pixels());
        for (const auto& [x, y] : each.painted)
            window.paint(x, y);
        EXPECT_EQ(screen.differing(window.pixels(), std::vector{left, right}, each.unchecked), each.answered)
            << each.name;
    }
}

TEST(ScreenCopy, KnowsOnlyWhatItTookIn)
{
    Window window;
    ScreenCopy screen;
    const std::vector<Rect> all{{0, 0, 8, 6}};
    EXPECT_EQ(screen.differing(window.pixels(), all, {}), all) << "nothing known yet";

    screen.take_whole(window.pixels());
    window.paint(2, 4);
    EXPECT_EQ(screen.differing(window.pixels(), all, {}), (std::vector<Rect>{{0, 4, 8, 1}}));
    screen.take(window.pixels(), std::vector<Rect>{{0, 4, 8, 1}});
    EXPECT_EQ(screen.differing(window.pixels(), all, {}), std::vector<Rect>{}) << "taken in";

    window.paint(7, 0);
    screen.take(window.pixels(), std::vector<Rect>{{0, 1, 8, 5}});
    EXPECT_EQ(screen.differing(window.pixels(), all, {}), (std::vector<Rect>{{0, 0, 8, 1}}))
        << "a row left out is still as the screen showed it";

    Window wider;
    // Nine pixels still fit the pitch of 10, so the same buffer size serves.
    wider.w = 9;
    EXPECT_EQ(screen.differing(wider.pixels(), all, {}), all) << "a window of another size";
    screen.forget();
    EXPECT_EQ(screen.differing(window.pixels(), all, {}), all) << "forgotten";
}

}  // namespace
}  // namespace quorvel

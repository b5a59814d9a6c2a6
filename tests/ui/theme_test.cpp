#include <gtest/gtest.h>

#include "support/software_canvas.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::theme {
namespace {

TEST(Theme, DerivesTintsAndWrapsLanes)
{
    const TintColors& unknown = title_tint(static_cast<Tint>(13));
    EXPECT_EQ(unknown.edge, Rgb(150, 118, 16));
    EXPECT_EQ(unknown.idle_top, Rgb(242, 236, 206));
    EXPECT_EQ(unknown.idle_bottom, Rgb(209, 202, 168));
    EXPECT_EQ(lane_color(-1), Rgb(164, 0, 0));
    EXPECT_EQ(lane_color(6), lane_color(0));
}

TEST(Theme, FillBlendsOnlyWhenTranslucentAndKeepsTheBlendMode)
{
    const test::SoftwareCanvas canvas(4, 4);
    SDL_SetRenderDrawBlendMode(canvas.renderer(), SDL_BLENDMODE_ADD);
    fill(canvas.renderer(), {0, 0, 1, 1}, {10, 20, 30});
    fill(canvas.renderer(), {1, 0, 1, 1}, {0, 0, 0}, 128);
    EXPECT_EQ(canvas.pixel(0, 0), Rgb(10, 20, 30));
    EXPECT_NEAR(canvas.pixel(1, 0).r, 127, 1);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(canvas.renderer(), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_ADD);
}

TEST(Theme, ShadowsOnlyWhatTheWindowLeavesUncovered)
{
    constexpr std::uint8_t kLayerAlphas[] = {46, 34, 22, 10};
    for (const SDL_Rect window : {SDL_Rect{5, 5, 20, 12}, SDL_Rect{5, 5, 3, 2}, SDL_Rect{5, 5, 1, 30}}) {
        const test::SoftwareCanvas shadowed(40, 40);
        drop_shadow(shadowed.renderer(), window, 4);
        fill(shadowed.renderer(), window, {200, 0, 0});

        // Every layer whole, under the same opaque window.
        const test::SoftwareCanvas plain(40, 40);
        for (int layer = 0; layer < 4; ++layer)
            fill(plain.renderer(), {window.x + layer + 2, window.y + layer + 2, window.w, window.h},
                 {0, 0, 0}, kLayerAlphas[layer]);
        fill(plain.renderer(), window, {200, 0, 0});

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(shadowed.pixel(x, y), plain.pixel(x, y))
                    << x << "," << y << " of " << window.w << "x" << window.h;
    }
}

TEST(Theme, CentresGripDotsAndOmitsThemWhereTheyDoNotFit)
{
    const test::SoftwareCanvas canvas(40, 10);
    draw_grip_dots(canvas.renderer(), {0, 0, 40, 2}, 1, 5);
    EXPECT_EQ(canvas.ink(), 0);
    canvas.clear({0, 0, 0});
    draw_grip_dots(canvas.renderer(), {0, 0, 40, 10}, 1, 5);
    EXPECT_EQ(canvas.pixel(7, 3), kPalette.light);
    EXPECT_EQ(canvas.count({0, 0, 40, 10}, [](Rgb color) { return color == kPalette.light; }), 5 * 4);
}

TEST(Theme, ThumbStaysGrabbableAndInsideItsTrack)
{
    const ScrollThumb far = vscroll_thumb({0, 0, 14, 102}, {.scroll = 2e6F, .max_scroll = 1e6F, .view = 100});
    EXPECT_EQ(far.rect.h, 18);
    EXPECT_EQ(far.rect.y + far.rect.h, 101);
    EXPECT_EQ(far.range, 82);

    const ScrollThumb cramped = vscroll_thumb({0, 0, 14, 12}, {.scroll = 5, .max_scroll = 0, .view = 100});
    EXPECT_EQ(cramped.rect.h, 10);
    EXPECT_EQ(cramped.range, 0);
}

TEST(ChromeMetrics, RoundsTheTwoPartsOfTheGutterSeparately)
{
    set_chrome_scale(1.125F);
    EXPECT_EQ(kSbLayoutGutter, 21);
    set_chrome_scale(1);
    EXPECT_EQ(kSbLayoutGutter, 18);
}

TEST(ChromeMetrics, FitsTextOnCharacterBoundaries)
{
    test::SoftwareCanvas canvas;
    const Font& font = canvas.fonts().pick(FontRole::regular);
    EXPECT_EQ(fit_text(font, "ab ", 500), "ab ");
    EXPECT_EQ(fit_text(font, "ab", 0), "");
    EXPECT_EQ(fit_text(font, "ab", 1), "…");
    EXPECT_EQ(fit_text(font, "ab WWWW", font.measure("ab …") + 4), "ab…");
    EXPECT_EQ(fit_text(font, "€€€€€€", 2 * font.measure("€") + font.measure("…") + 1), "€€…");
}

}  // namespace
}  // namespace quorvel::theme

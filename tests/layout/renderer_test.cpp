/*
 * Checks what Renderer paints by reading pixels back from software sheets, and what it sends to a
 * window. The Drawing tests fill layout, by hand or through page.type, adjust style, draw on a
 * sheet of 100 by 100 and count pixels by colour. The Sending test follows frames over several
 * presents, where what one present leaves behind decides what the next one sends, so their order
 * matters. The last test compares a translucent selection with SDL's own blended fill of the same
 * rectangle.
 */
#include <memory>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>

#include "layout/renderer.h"
#include "layout/typewriter.h"
#include "support/scoped_user_dirs.h"
#include "support/software_canvas.h"
#include "typeset/images/image_cache.h"

namespace quorvel {
namespace {

constexpr Rgba kWhite = test::SoftwareCanvas::kPaper;
constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kGreen{0, 255, 0};
constexpr Rgba kBlue{0, 0, 255};

class Drawing : public testing::Test {
protected:
    // The renderer keeps the address, so a test can change style later and the next draw shows it.
    // This body runs once all members exist, though style is declared after renderer.
    Drawing() { renderer.set_style(&style); }

    int count(Rgba color, SDL_Rect area = {0, 0, 100, 100}) const
    {
        return canvas.count(area, [color](Rgba pixel) { return pixel == color; });
    }

    /// A file of two pixels side by side: green, then white.
    std::string two_pixel_picture() const
    {
        const test::SoftwareCanvas picture(2, 1);
        SDL_SetRenderDrawColor(picture.renderer(), 0, 255, 0, 255);
        SDL_RenderPoint(picture.renderer(), 0, 0);
        picture.save(dirs.path("picture.bmp"));
        return dirs.path("picture.bmp");
    }

    test::ScopedUserDirs dirs;
    test::SoftwareCanvas canvas{100, 100};
    ImageCache images{canvas.renderer()};
    Renderer renderer{canvas.renderer(), canvas.fonts(), &images};
    DocStyle style = builtin_style();
    test::Typewriter page;
    LayoutResult& layout = page.layout;
};

TEST_F(Drawing, ThinBoxesStayVisibleInTheStyleOfTheirOwnNode)
{
    style.of(BlockRole::BlockQuote).border = kRed;
    style.of(BlockRole::Rule).border = kBlue;
    // The copy is taken after the red and blue are set, so node 2, which node_styles sends to it,
    // differs just in the colour of its quote bar.
    layout.styles.emplace_back(style).of(BlockRole::BlockQuote).border = kGreen;
    layout.node_styles[2] = 1;
    layout.quote_bars = {{1, 0, 510, 0.6, 10}, {2, 20, 510, 3, 10}};
    layout.rules = {{1, 0, 550, 30, 0.2}};
    renderer.draw(layout, 500, 5);

    // Drawn with a scroll of 500 and a shift of 5, the bar at x 0, y 510 lands at 5, 10. Its width
    // of 0.6 is widened to 2 pixels, and the rule's height of 0.2 to 1. The three add up to 20 +
    // 30 + 30 = 80, so nothing else was painted.
    EXPECT_EQ(count(kRed, {5, 10, 2, 10}), 20);
    EXPECT_EQ(count(kGreen, {25, 10, 3, 10}), 30);
    EXPECT_EQ(count(kBlue, {5, 50, 30, 1}), 30);
    EXPECT_EQ(canvas.ink(), 80);
}

TEST_F(Drawing, ClippingChangesNoPixelWithinTheClip)
{
    page.type(15, {{.kind = InlineKind::Link, .text = "gjpqy\n"},
                   {.kind = InlineKind::Code, .text = "code\nHl\nHl"}});
    // The edges cut through glyphs. One dropped because it lies partly outside would lower the
    // second count, and ink that leaked past the clip would raise it.
    const SDL_Rect clip{12, 16, 25, 28};
    renderer.draw(layout, 0, 0);
    const int unclipped = canvas.ink(clip);

    canvas.clear();
    SDL_SetRenderClipRect(canvas.renderer(), &clip);
    renderer.draw(layout, 0, 0);
    // Without this, two empty drawings would agree as well.
    EXPECT_GT(unclipped, 0);
    EXPECT_EQ(canvas.ink(), unclipped);
}

TEST_F(Drawing, LinesRunLevelThroughInnerSpacesButNotTrailingOnes)
{
    page.type(20, {{.kind = InlineKind::Link, .text = "a b "}});
    page.type(60, {{.kind = InlineKind::Strike, .text = "H .x"}});
    renderer.draw(layout, 0, 0);

    // A typed character is 10 wide, so 30 is "a b" without its last space. The line lies 2 below
    // the baseline.
    EXPECT_EQ(count({0, 0, 0}, {0, 22, 100, 1}), 30);
    int longest = 0;
    for (int y = 50; y < 59; ++y)
        longest = std::max(longest, count({0, 0, 0}, {0, y, 30, 1}));
    EXPECT_EQ(longest, 30);
}

TEST_F(Drawing, AVisitedLinkTakesTheVisitedColourOrFades)
{
    page.type(20, {{.kind = InlineKind::Link, .text = "..."}});
    const Rgba usual = *style.of(InlineKind::Link).color;
    layout.glyphs[0].color = layout.glyphs[2].color = usual;
    layout.glyphs[1].color = kBlue;
    // The entries go by glyph, and the third glyph lies past their end, so it counts as not
    // visited. The second has a colour other than the link's usual one, so it fades instead of
    // taking the visited colour.
    const std::uint8_t visited[] = {1, 1};
    renderer.draw(layout, 0, 0, {.visited = visited});

    EXPECT_EQ(canvas.pixel(1, 22), style.visited_link.color);
    EXPECT_EQ(canvas.pixel(11, 22), Rgba(99, 98, 249));
    EXPECT_EQ(canvas.pixel(21, 22), usual);
}

TEST_F(Drawing, InlineCodeGetsOnePatchWhichTheWashesCoverInOrder)
{
    style.of(InlineKind::Code).background = {0, 0, 0, 128};
    page.type(
        20,
        {{.kind = InlineKind::Code, .text = "   "}, {.text = "  "}, {.kind = InlineKind::Code, .text = " "}});
    // The plain spaces get the mono role too, and must still have no patch: it goes by the kind of
    // the span, not by its font.
    for (PositionedGlyph& glyph : layout.glyphs)
        glyph.role = FontRole::mono;
    renderer.draw(layout, 0, 0,
                  {.find_matches{{{50, 0, 20, 20}}, kRed}, .selection{{{55, 0, 2, 20}}, kBlue}});

    EXPECT_NE(canvas.pixel(0, 15), kWhite);
    EXPECT_EQ(count(canvas.pixel(0, 15), {0, 15, 30, 1}), 30)
        << "patches that overlapped would be darker there";
    EXPECT_EQ(canvas.pixel(40, 15), kWhite);
    // The match covers x 50 to 70 and the selection 55 to 57, so blue at 55 shows that the
    // selection is painted after the match, and red at 52 that the match is painted after the
    // patch.
    EXPECT_EQ(canvas.pixel(52, 15), kRed);
    EXPECT_EQ(canvas.pixel(55, 15), kBlue);
}

TEST_F(Drawing, OnlyVisiblePicturesAreAskedForAndOnlyBlockOnesGetAHandle)
{
    layout.images = {{.w = 40, .h = 40, .src = two_pixel_picture()},
                     {.x = 50, .w = 40, .h = 40, .src = "https://a.org/shown.png", .in_link = true},
                     {.y = 900, .w = 40, .h = 40, .src = "https://a.org/hidden.png"}};
    const SDL_Rect view{0, 0, 100, 100};
    SDL_SetRenderClipRect(canvas.renderer(), &view);
    renderer.draw(layout, 0, 0);

    EXPECT_EQ(canvas.pixel(1, 1), kGreen);
    EXPECT_EQ(canvas.pixel(85, 35), Rgba(230, 230, 235));
    // One handle takes 100 pixels, so this total leaves no room for a second one on the picture in
    // the link.
    EXPECT_EQ(count({25, 90, 170}), 100);
    EXPECT_THAT(images.take_requests(), testing::ElementsAre("https://a.org/shown.png"));
}

TEST_F(Drawing, TheDeskShowsBesideAndBetweenThePagesAndTilesMoveWithTheText)
{
    style.background = kRed;
    style.margin_background = kBlue;
    layout.page_left = 20;
    layout.page_width = 50;
    layout.page_gaps = {{.y = 140, .h = 10}};
    renderer.draw_backdrop(layout, {0, 0, 100, 100}, 100, 0);
    // The gap at 140 shows at 40 to 50 once scrolled by 100, which leaves 90 of the page's 100
    // rows.
    EXPECT_EQ(count(kRed, {20, 0, 50, 100}), 50 * 90);
    EXPECT_EQ(count(kBlue), 100 * 100 - 50 * 90);

    style.image = two_pixel_picture();
    renderer.draw_backdrop(layout, {0, 0, 100, 100}, 100, 3);
    EXPECT_EQ(canvas.pixel(22, 0), kBlue);
    // The page now starts at 20 + 3. Tiles laid from the sheet's corner would put white in this
    // odd column; green shows that they shifted along.
    EXPECT_EQ(canvas.pixel(23, 0), kGreen);
    EXPECT_EQ(count(kGreen), 25 * 90);
    EXPECT_FALSE(SDL_RenderClipEnabled(canvas.renderer()));
}

TEST_F(Drawing, TheCaretStandsOnItsBaselineAndBrokenTextDrawsNothingMore)
{
    EXPECT_EQ(renderer.draw_caret({10, 50, 20, false}, 0), Rect{});
    // The caret reaches from 33 to 52, across its baseline at 50, and 2 * 19 = 38 pixels are
    // inked.
    EXPECT_EQ(renderer.draw_caret({30, 50, 20, true}, 5), (Rect{35, 33, 2, 19})) << "what it painted";
    EXPECT_EQ(canvas.ink({35, 33, 2, 19}), 38);
    EXPECT_EQ(canvas.ink(), 38);

    const Font& font = canvas.fonts().pick(FontRole::regular);
    renderer.draw_text(font, 0, 70, "a", kRed);
    // The lone byte 0xC3 opens a UTF-8 sequence that never ends. The "a" before it must still be
    // drawn, and nothing after it.
    renderer.draw_text(font, 0, 90, "a\xC3", kRed);
    EXPECT_GT(canvas.ink({0, 55, 100, 20}), 0);
    EXPECT_EQ(canvas.ink({0, 75, 100, 20}), canvas.ink({0, 55, 100, 20}));
}

/// A window of SDL's dummy driver with the software renderer, which sends its pixels as it would to a screen.
class Sending : public testing::Test {
protected:
    const Renderer::Sent& sent() const { return renderer.sent(); }

    // Members are destroyed in reverse order, so the renderer goes before the window it draws to,
    // and the window before the video driver.
    test::DummyVideo video;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window{SDL_CreateWindow("sending", 64, 48, 0),
                                                                     SDL_DestroyWindow};
    RendererHandle sdl{SDL_CreateRenderer(window.get(), SDL_SOFTWARE_RENDERER)};
    FontSet fonts;
    Renderer renderer{sdl.get(), fonts, nullptr};
};

// What a frame sent is timed at its first send, which is what the frame's input waited for; a frame whose
// presents find nothing to send has no time.
TEST_F(Sending, AFrameIsTimedAtItsFirstSendAndNotAtAPresentThatSendsNothing)
{
    const std::vector<Rect> corner{{0, 0, 8, 8}};
    renderer.present();
    ASSERT_TRUE(sent().whole);
    EXPECT_TRUE(sent().first_at) << "the whole window";

    renderer.present(corner);
    EXPECT_TRUE(sent().parts.empty());
    EXPECT_FALSE(sent().first_at) << "the window as the screen shows it";

    // A view sent first, which goes only where it looks otherwise than the screen shows, then the rest of the
    // frame, which here sends the whole window.
    renderer.present(corner, Renderer::Sending::First);
    renderer.present(corner);
    EXPECT_FALSE(sent().first_at) << "a view painted again as the screen shows it";
    // Changes the pixels, so the corner now differs from the screen and the next present has
    // something to send.
    renderer.clear(kGreen);
    renderer.present(corner, Renderer::Sending::First);
    EXPECT_EQ(sent().parts, corner);
    // A copy, since sent() returns a reference to a record that the next present updates.
    const auto view_sent = sent().first_at;
    ASSERT_TRUE(view_sent);
    renderer.present();
    EXPECT_TRUE(sent().whole);
    EXPECT_EQ(sent().first_at, view_sent) << "the frame's end";

    renderer.clear(kRed);
    // The plain present above ended the frame, so this one starts a new frame with a time of its
    // own. The whole window turned red, yet just the corner asked for is sent.
    renderer.present(corner);
    EXPECT_EQ(sent().parts, corner);
    ASSERT_TRUE(sent().first_at);
    EXPECT_GT(*sent().first_at, *view_sent) << "the next frame";
}

/// The largest difference in any channel between the pixels of two sheets of one size.
int largest_difference(const test::SoftwareCanvas& one, const test::SoftwareCanvas& other)
{
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const Rgba a = one.pixel(x, y);
            const Rgba b = other.pixel(x, y);
            // The channels are widened to int before the subtraction, so a negative difference
            // doesn't wrap. Alpha is left out.
            largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    return largest;
}

TEST(TranslucentWash, BlendsAsTheRenderersOwnFillWould)
{
    struct Case {
        SelRect area;
        SDL_Rect clip;
    };
    // Wider and taller than one tile, over stripes of colour; reaching off the sheet; between pixels.
    for (const auto& [area, clip] :
         {Case{{3, 5, 590, 70}, {0, 0, 600, 80}}, Case{{-20, 40, 700, 90}, {5, 6, 500, 60}},
          Case{{10.5, 7.25, 300.5, 20.75}, {0, 0, 600, 80}}}) {
        test::SoftwareCanvas bare{600, 80};
        test::SoftwareCanvas tiled{600, 80};
        test::SoftwareCanvas filled{600, 80};
        for (const test::SoftwareCanvas* sheet : {&bare, &tiled, &filled}) {
            for (int stripe = 0; stripe < 600; stripe += 50) {
                const SDL_FRect band{static_cast<float>(stripe), 0, 25, 80};
                SDL_SetRenderDrawColor(sheet->renderer(), static_cast<std::uint8_t>(stripe / 3), 90, 250,
                                       255);
                SDL_RenderFillRect(sheet->renderer(), &band);
            }
            // Set after the stripes, so they cover the whole sheet and the clip limits the wash
            // alone.
            SDL_SetRenderClipRect(sheet->renderer(), &clip);
        }
        constexpr Rgba kWash{200, 40, 90, 120};
        Renderer renderer{tiled.renderer(), tiled.fonts(), nullptr};
        renderer.draw_selection({{area}}, 0, kWash);
        // SDL's default draw mode overwrites pixels; blending has to be chosen for the alpha of
        // 120 to count. Red over the first stripe then goes from 0 to 200 * 120 / 255, about 94.
        SDL_SetRenderDrawBlendMode(filled.renderer(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(filled.renderer(), kWash.r, kWash.g, kWash.b, kWash.a);
        // The whole pixels that the wash is expected to cover: 10.5, 7.25, 300.5 and 20.75 become
        // 10, 7, 300 and 20.
        const SDL_FRect rect{static_cast<float>(std::trunc(area.x)), static_cast<float>(std::floor(area.y)),
                             static_cast<float>(std::trunc(area.w)), static_cast<float>(std::trunc(area.h))};
        SDL_RenderFillRect(filled.renderer(), &rect);

        // Shows that the wash left a mark at all; the next check allows a difference of 1 for
        // rounding.
        EXPECT_GT(largest_difference(tiled, bare), 1) << area.x;
        EXPECT_LE(largest_difference(tiled, filled), 1) << area.x;
    }
}

}  // namespace
}  // namespace quorvel

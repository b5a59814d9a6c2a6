#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "document/node_building.h"
#include "layout/drawing/canvas.h"
#include "layout/layout_engine.h"
#include "layout/renderer.h"
#include "support/document_fixture.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"
#include "typeset/fonts/font_set.h"
#include "typeset/images/image_cache.h"

namespace quorvel {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 290;

/// A renderer with its fonts and pictures, drawing on a surface of its own or into a window.
struct Sheet {
    Sheet(SDL_Renderer* sdl, SDL_Surface* pixels) : sdl(sdl), pixels(pixels)
    {
        test::use_staged_fonts();
        if (!fonts.load(sdl, "", 16, 24, {}))
            throw std::runtime_error("no font is installed");
        renderer.set_style(&style);
    }

    /// Every byte of the sheet's rows after drawing the layout, over its backdrop, through the clip, if any.
    std::string painted(const LayoutResult& layout, double scroll, float x_offset, const SDL_Rect* clip,
                        const Highlights& highlights)
    {
        SDL_SetRenderClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderClipRect(sdl, clip);
        renderer.draw_backdrop(layout, clip ? *clip : SDL_Rect{0, 0, pixels->w, pixels->h}, scroll, x_offset);
        renderer.draw(layout, scroll, x_offset, highlights);
        SDL_SetRenderClipRect(sdl, nullptr);
        SDL_FlushRenderer(sdl);
        return rows();
    }

    /// The same, with each picture of the layout drawn whole by itself in turn, and nothing else.
    std::string painted_in_turn(const LayoutResult& layout, double scroll, float x_offset,
                                const SDL_Rect* clip)
    {
        SDL_SetRenderClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderClipRect(sdl, clip);
        renderer.draw_backdrop(layout, clip ? *clip : SDL_Rect{0, 0, pixels->w, pixels->h}, scroll, x_offset);
        for (const PositionedImage& picture : layout.images) {
            LayoutResult alone;
            alone.images = {picture};
            renderer.draw(alone, scroll, x_offset, {});
        }
        SDL_SetRenderClipRect(sdl, nullptr);
        SDL_FlushRenderer(sdl);
        return rows();
    }

    std::string rows() const
    {
        const std::size_t row = static_cast<std::size_t>(pixels->w) * SDL_BYTESPERPIXEL(pixels->format);
        std::string bytes;
        for (int y = 0; y < pixels->h; ++y)
            bytes.append(
                static_cast<const char*>(pixels->pixels) + static_cast<std::size_t>(y) * pixels->pitch, row);
        return bytes;
    }

    SDL_Renderer* sdl;
    SDL_Surface* pixels;
    FontSet fonts;
    ImageCache images{sdl};
    DocStyle style = builtin_style();
    Renderer renderer{sdl, fonts, &images};
};

/// One scene painted by the software renderer into a window of SDL's dummy driver, where glyphs are
/// blended straight into the window's pixels, and onto a surface of the same format, where every glyph is
/// a copy that the renderer queues.
class WindowGlyphs : public DocumentFixture {
protected:
    WindowGlyphs()
    {
        const NodeId heading = add(root, NodeKind::Heading, "A heading, jiggly");
        doc.edit(heading).level = 2;
        const NodeId paragraph = add(root, NodeKind::Paragraph);
        for (const InlineSpan& span : std::initializer_list<InlineSpan>{
                 {.text = "Plain words, "},
                 {.kind = InlineKind::Strong, .text = "heavy ones, "},
                 {.kind = InlineKind::Em, .text = "slanted, "},
                 {.kind = InlineKind::Strike, .text = "struck jiffy, "},
                 {.kind = InlineKind::Em, .marks = kMarkStrike, .text = "slanted through, "},
                 {.kind = InlineKind::Link,
                 .text = "a link, jiggly fjords",
                 .attributes = SpanAttributes{.href = SharedString("https://example.org/")}},
                 {.text = ", "},
                 {.kind = InlineKind::Code, .text = "code_in(line)"},
                 {.text = " an apple \U0001F34E, iiii llll jjjj, more words to wrap the line "},
                 inline_math(SharedString("x_{12} + \\frac{a}{b}"), false),
                 {.text = " and "},
                 inline_math(SharedString("\\sqrt{y^2}"), false),
                 {.text = "."},
             })
            doc.append_span(paragraph, span);
        doc.append_span(add(root, NodeKind::Paragraph), inline_math(SharedString("\\sum_{i=1}^n i^2"), true));
        LayoutEngine engine{reference.fonts, &reference.images};
        engine.settings = {.min_margin = 0, .margin_y = 0};
        LayoutRequest request;
        request.width = kWidth - 30;
        layout = engine.layout(doc, request);
    }

    test::DummyVideo video;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window{
        SDL_CreateWindow("glyphs", kWidth, kHeight, 0), SDL_DestroyWindow};
    RendererHandle window_sdl{SDL_CreateRenderer(window.get(), SDL_SOFTWARE_RENDERER)};
    Sheet direct{window_sdl.get(), SDL_GetWindowSurface(window.get())};
    SurfaceHandle surface{SDL_CreateSurface(kWidth, kHeight, direct.pixels->format)};
    RendererHandle surface_sdl{SDL_CreateSoftwareRenderer(surface.get())};
    Sheet reference{surface_sdl.get(), surface.get()};
    LayoutResult layout;
};

// Glyphs blended into the window must leave it as the renderer's own copies leave it: over the backdrop
// filled there, over and under what the renderer queued (the code's patch, the underlines and the strike,
// the selection's wash and the find's), in each font and colour, white ones tinted on the way and ones kept
// in their colour, at every quarter pixel, cut by a clip and by the window's edges; and so must a
// formula's glyphs and rules, inline and on a line of its own.
TEST_F(WindowGlyphs, LeaveTheWindowAsTheRenderersCopiesDo)
{
    const Highlights highlights{.find_matches{{{150, 70, 90, 40}}, {255, 200, 0, 140}},
                                .selection{{{30, 30, 120, 22}}, {60, 120, 230, 160}}};
    const SDL_Rect rows{0, 13, kWidth, 21};
    const SDL_Rect columns{37, 0, 95, kHeight};
    const struct {
        const char* name;
        double scroll;
        float x_offset;
        const SDL_Rect* clip;
    } cases[] = {
        {"whole", -4, 10, nullptr},
        {"quarter", -4, 10.25f, nullptr},
        {"half", -4, 10.5f, nullptr},
        {"three quarters", -4, 10.75f, nullptr},
        {"cut at the top", 9, 3.25f, nullptr},
        {"cut at the left", -4, -6.5f, nullptr},
        {"cut at the right", -4, 48.75f, nullptr},
        {"rows clipped", -4, 10.25f, &rows},
        {"columns clipped", 5, 10.5f, &columns},
    };
    ASSERT_EQ(layout.math.size(), 3U);
    for (const bool many_colours : {false, true}) {
        LayoutResult drawn = layout;
        if (many_colours) {
            // Beyond the colours a font keeps glyphs in, white glyphs are tinted on their way.
            for (std::size_t at = 0; at < drawn.glyphs.size(); ++at)
                drawn.glyphs[at].color = {static_cast<std::uint8_t>(7 * at % 200), 40, 90};
            for (std::size_t at = 0; at < drawn.math.size(); ++at)
                drawn.math[at].color = {200, static_cast<std::uint8_t>(60 * at), 30, 230};
        }
        for (const auto& [name, scroll, x_offset, clip] : cases) {
            const std::string ours = direct.painted(drawn, scroll, x_offset, clip, highlights);
            EXPECT_TRUE(ours == reference.painted(drawn, scroll, x_offset, clip, highlights))
                << name << (many_colours ? ", many colours" : "");
        }
    }
}

// Only in the window are glyphs blended, and opaque rectangles of whole pixels filled, without the renderer,
// so there they are in its pixels before the renderer is flushed. A fill between two glyphs lies over the
// first and under the second, whether it is filled there or queued, as one off whole pixels or a translucent
// one is, a rule a pixel or a few wide as a wider fill, and all are cut by the clip set since the renderer
// last drew, as the renderer's copies are.
TEST_F(WindowGlyphs, AreInTheWindowsPixelsBeforeTheRendererIsFlushed)
{
    const SDL_Rect clip{0, 0, 30, 27};
    std::string painted[2];
    for (Sheet* sheet : {&direct, &reference}) {
        const auto ink = [sheet] {
            const Canvas canvas(sheet->sdl, 0, 0);
            const Font& font = sheet->fonts.pick(FontRole::regular);
            canvas.character(font, U'I', {4.5f, 30}, Rgba{0, 0, 0});
            canvas.fill({2, 18, 24, 5}, Rgba{255, 0, 0});
            canvas.character(font, U'W', {6.25f, 30}, Rgba{0, 0, 255});
            canvas.fill({-3, 24, 40, 2}, Rgba{0, 160, 0});
            canvas.fill({5.5f, 20.25f, 3.75f, 8.5f}, Rgba{0, 0, 0});
            canvas.character(font, U'M', {3, 30}, Rgba{200, 0, 200});
            canvas.fill({1, 14, 12, 9}, Rgba{0, 90, 255, 120});
            canvas.fill({20, 10, 30, 30}, Rgba{90, 90, 0});
            canvas.fill({26, 5, 1, 12}, Rgba{0, 0, 0});
            canvas.fill({12, 2, 8, 6}, Rgba{120, 40, 0});
            canvas.fill({27, 20, 2, 15}, Rgba{0, 0, 120});
        };
        // A glyph's first drawing adds it to a page, which has the renderer draw what it holds of that page.
        ink();
        SDL_SetRenderDrawColor(sheet->sdl, 255, 255, 255, 255);
        SDL_RenderClear(sheet->sdl);
        SDL_FlushRenderer(sheet->sdl);
        const std::string blank = sheet->rows();
        SDL_SetRenderClipRect(sheet->sdl, &clip);
        ink();
        SDL_SetRenderClipRect(sheet->sdl, nullptr);
        EXPECT_EQ(sheet->rows() != blank, sheet == &direct);
        SDL_FlushRenderer(sheet->sdl);
        painted[sheet == &direct ? 0 : 1] = sheet->rows();
        EXPECT_NE(painted[sheet == &direct ? 0 : 1], blank);
    }
    EXPECT_TRUE(painted[0] == painted[1]);
}

// A formula's glyphs are blended into the window as text's are, each kept in the colour it is drawn in, and
// stand in its pixels before the renderer is flushed; its rules are queued, and what is queued before a
// glyph lies under it: the window then shows what the renderer's copies show.
TEST_F(WindowGlyphs, FormulasAreBlendedIntoTheWindowAsTextIs)
{
    std::string before_flush[2];
    std::string painted[2];
    for (Sheet* sheet : {&direct, &reference}) {
        const auto ink = [&] {
            SDL_SetRenderDrawColor(sheet->sdl, 255, 255, 255, 255);
            SDL_RenderClear(sheet->sdl);
            SDL_FlushRenderer(sheet->sdl);
            sheet->renderer.draw(layout, -4, 10, {});
        };
        // The first drawing puts each glyph on a page.
        ink();
        ink();
        before_flush[sheet == &direct ? 0 : 1] = sheet->rows();
        SDL_FlushRenderer(sheet->sdl);
        painted[sheet == &direct ? 0 : 1] = sheet->rows();
    }
    EXPECT_TRUE(painted[0] == painted[1]);
    // Drawn without the formulas, the window shows only the text's glyphs before the renderer draws.
    LayoutResult text_alone = layout;
    text_alone.math.clear();
    SDL_SetRenderDrawColor(direct.sdl, 255, 255, 255, 255);
    SDL_RenderClear(direct.sdl);
    SDL_FlushRenderer(direct.sdl);
    direct.renderer.draw(text_alone, -4, 10, {});
    EXPECT_FALSE(direct.rows() == before_flush[0]) << "the formulas' glyphs wait for the renderer";
    SDL_FlushRenderer(direct.sdl);
}

/// Pictures in rows as lines hold them, some rows reaching into the next, and others anywhere over them.
LayoutResult pictures_of_seed(std::mt19937& random, const std::string& shown)
{
    const auto between = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    LayoutResult layout;
    const auto add = [&](double x, double y, double w, double h) {
        const bool is_shown = between(0, 5) == 0;
        layout.images.push_back(
            {.node = static_cast<NodeId>(layout.images.size() + 1),
             .x = x,
             .y = y,
             .w = w,
             .h = h,
             .src = is_shown ? shown : "missing/" + std::to_string(between(0, 3)) + ".png",
             .in_link = between(0, 3) == 0});
    };
    double y = between(-10, 10);
    for (int row = between(1, 6); row > 0; --row) {
        const double h = between(3, 30);
        for (double x = between(-8, 20) + 0.25 * between(0, 3); x < kWidth + 10; x += between(2, 40))
            add(x, y + between(0, 2), between(1, 36) + 0.5 * between(0, 1), h);
        y += h + between(-4, 8);
    }
    for (int loose = between(0, 6); loose > 0; --loose)
        add(between(-20, kWidth), between(-20, kHeight), between(1, 60), between(1, 60));
    // A picture narrower than its handle's square has the handle stand out at its left, where a picture
    // drawn after it may stand without meeting its box.
    const std::size_t drawn = layout.images.size();
    for (std::size_t at = 0; at < drawn; ++at) {
        const PositionedImage picture = layout.images[at];
        const double left = std::trunc(picture.x);
        if (picture.w < 8 && picture.h > 12 && between(0, 1) == 0)
            add(left - 3, std::trunc(picture.y) + picture.h - 4, 3, 3);
    }
    return layout;
}

// Pictures whose files are missing are drawn as placeholders, many at once: in the window and on a surface
// alike, and the same in both, they leave what each picture drawn whole in turn leaves, in rows side by side,
// in rows that reach into the next, over one another, narrower or lower than their handles, in links, around
// a picture that is shown, at every quarter pixel and cut by a clip.
TEST_F(WindowGlyphs, PlaceholdersLeaveWhatEachPictureDrawnInTurnLeaves)
{
    const test::TempDir files;
    const std::string shown = files.path("shown.bmp");
    {
        const SurfaceHandle pixels{SDL_CreateSurface(14, 9, SDL_PIXELFORMAT_XRGB8888)};
        SDL_FillSurfaceRect(pixels.get(), nullptr, SDL_MapSurfaceRGB(pixels.get(), 30, 160, 90));
        ASSERT_TRUE(SDL_SaveBMP(pixels.get(), shown.c_str()));
    }
    const SDL_Rect clip{23, 17, 140, 90};
    const struct {
        double scroll;
        float x_offset;
        const SDL_Rect* clip;
    } places[] = {{0, 0, nullptr}, {-3.5, 0.75f, nullptr}, {12, -5.25f, &clip}};
    std::mt19937 random(87);
    int placeholders = 0;
    for (int seed = 0; seed < 40; ++seed) {
        const LayoutResult layout = pictures_of_seed(random, shown);
        placeholders += static_cast<int>(std::ranges::count_if(
            layout.images, [&](const PositionedImage& picture) { return picture.src != shown; }));
        for (const auto& [scroll, x_offset, area] : places) {
            std::string painted[2];
            for (Sheet* sheet : {&direct, &reference}) {
                std::string& ours = painted[sheet == &direct ? 0 : 1];
                ours = sheet->painted(layout, scroll, x_offset, area, {});
                EXPECT_TRUE(ours == sheet->painted_in_turn(layout, scroll, x_offset, area))
                    << "seed " << seed << (sheet == &direct ? " in the window" : " on a surface") << " at "
                    << scroll << ", " << x_offset << (area ? ", clipped" : "");
            }
            // What is drawn straight into the window is what the renderer draws of the same commands.
            EXPECT_TRUE(painted[0] == painted[1])
                << "seed " << seed << " at " << scroll << ", " << x_offset << (area ? ", clipped" : "");
        }
    }
    EXPECT_GT(placeholders, 1000);
}

}  // namespace
}  // namespace quorvel

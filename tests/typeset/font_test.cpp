/*
 * Checks that fonts measure, render, cache and fall back as their callers rely on. Most tests draw
 * glyphs on a small software canvas and compare pixels, or compare glyph addresses to see whether
 * a cached one was reused. White glyphs are tinted while being drawn, others hold their colour
 * already, and the tests hold both ways to the same result. Further tests cover broken or changing
 * font files, the choice of a font for each role, and the bitmap helpers below the fonts.
 */
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/software_canvas.h"
#include "support/temp_dir.h"
#include "typeset/fonts/font.h"
#include "typeset/fonts/glyph_bitmaps.h"
#include "typeset/math/math_font.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

// Expected to be in no font, so that it shows as a box.
constexpr char32_t kUnassigned = 0xE1234;

/// The rectangle of its texture that a glyph is drawn from.
SDL_FRect source_of(const Glyph& glyph)
{
    return {static_cast<float>(glyph.texture_x), static_cast<float>(glyph.texture_y),
            static_cast<float>(glyph.texture_w), static_cast<float>(glyph.h)};
}

// GoogleTest builds a new fixture for each test, so every test has a canvas of its own to resize,
// reload or empty fonts on.
class Fonts : public testing::Test {
protected:
    Font& regular() { return canvas.fonts().pick(FontRole::regular); }

    /// Draws one glyph on an empty sheet.
    const Glyph& draw(char32_t cp)
    {
        int left = 0;
        const Glyph& glyph = regular().raster(cp, 0, false, &left);
        const SDL_FRect area{0, 0, static_cast<float>(glyph.texture_w), static_cast<float>(glyph.h)};
        canvas.clear({0, 0, 0});
        const SDL_FRect source = source_of(glyph);
        SDL_RenderTexture(canvas.renderer(), glyph.texture, &source, &area);
        return glyph;
    }

    test::SoftwareCanvas canvas{40, 40};
};

TEST_F(Fonts, DrawsEveryScriptAsAGlyphRatherThanABox)
{
    // U+0378 is unassigned, so its glyph is the box that the others must differ from.
    const Glyph box = regular().glyph(0x0378);
    for (const char32_t cp : std::u32string_view(U"gżλЖ中🚀")) {
        const Glyph& glyph = draw(cp);
        SCOPED_TRACE(static_cast<int>(cp));
        EXPECT_NE(std::tuple(glyph.w, glyph.h, glyph.advance), std::tuple(box.w, box.h, box.advance));
        // A differing size alone could belong to a blank glyph; more than ten bright pixels on the
        // black sheet show that something was drawn.
        EXPECT_GT(canvas.count({0, 0, 40, 40}, [](Rgba color) { return color.r > 128; }), 10);
        EXPECT_EQ(glyph.color, cp == U'🚀');
    }
}

TEST_F(Fonts, ScalesEmojiToTheTextAndKeepsTheirColours)
{
    EXPECT_NEAR(draw(U'🍎').h, 19, 1);
    const Rgba middle = canvas.pixel(10, 11);
    // A white glyph would have equal channels here, so red at over twice the blue shows that the
    // emoji's own colours survived.
    EXPECT_GT(middle.r, 2 * middle.b);

    // At size 32 the emoji doubles from about 19 rows to about 38, and the Chinese character
    // becomes exactly as wide as the size.
    regular().set_size(32);
    EXPECT_NEAR(regular().glyph(U'🍎').h, 38, 1);
    EXPECT_EQ(regular().measure("中"), 32);
}

TEST_F(Fonts, ShowsABoxForAMissingCharacterUnlessItIsIgnorable)
{
    const Glyph& box = regular().glyph(kUnassigned);
    EXPECT_EQ(std::tuple(box.w, box.h, box.advance), std::tuple(15, 15, 17 * kAdvanceUnitsPerPixel));
    // U+E0FFF is ignorable by its Unicode properties, so even without a glyph in the font it takes
    // no room and shows no box.
    EXPECT_EQ(regular().glyph(0xE0FFF).advance, 0);
    EXPECT_EQ(regular().glyph(0xE0FFF).texture, nullptr);
}

TEST_F(Fonts, RastersAtTheNearestQuarterPixel)
{
    const struct {
        float x;
        bool light;
        int whole;
        int variant;
    } cases[] = {{10, false, 10, 0}, {10.375f, false, 10, 2}, {10.9f, false, 11, 0}, {-0.25f, true, -1, 7}};
    // The position is rounded to quarters and then split into a whole pixel and a phase. 10.375 is
    // 41.5 quarters, which goes up to 42: pixel 10, phase 2. 10.9 rounds to 11.0 and carries into
    // the next pixel. -0.25 is pixel -1 with phase 3, and light text adds 4, giving variant 7.
    for (const auto& [x, light, whole, variant] : cases) {
        int left = 0;
        const Glyph& glyph = regular().raster(U'o', x, light, &left);
        EXPECT_EQ(&glyph, &regular().variant(U'o', variant)) << x;
        EXPECT_EQ(left, whole + glyph.left) << x;
    }
}

constexpr Rgba kGrey{120, 130, 140};

/// Draws a glyph's texture on a grey sheet, tinted on the way unless it is `tinted` already, and answers
/// the sheet's pixels.
std::vector<Rgba> paint_glyph(const test::SoftwareCanvas& sheet, const Glyph& glyph, Rgba color)
{
    sheet.clear(kGrey);
    // A tinted glyph has the colour in its pixels already; modulating it again would multiply the
    // colour in twice.
    if (!glyph.tinted) {
        SDL_SetTextureColorMod(glyph.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(glyph.texture, color.a);
    }
    const SDL_FRect area{2, 2, static_cast<float>(glyph.texture_w), static_cast<float>(glyph.h)};
    const SDL_FRect source = source_of(glyph);
    SDL_RenderTexture(sheet.renderer(), glyph.texture, &source, &area);
    std::vector<Rgba> pixels;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            pixels.push_back(sheet.pixel(x, y));
    return pixels;
}

TEST_F(Fonts, AGlyphInAColourPaintsAsTheWhiteGlyphTintedOnTheWay)
{
    // `light` must agree with what the font decides from the colour itself, since dark and light
    // text get different coverage and would not compare equal.
    const struct {
        Rgba color;
        bool light;
    } cases[] = {{{28, 28, 32}, false}, {{240, 220, 90}, true}, {{20, 90, 200, 128}, false}};
    for (const auto& [color, light] : cases) {
        int left = 0;
        const Glyph& tinted = regular().raster(U'g', 3.25f, color, &left);
        int white_left = 0;
        const Glyph& white = regular().raster(U'g', 3.25f, light, &white_left);
        ASSERT_TRUE(tinted.tinted);
        ASSERT_FALSE(white.tinted);
        EXPECT_EQ(left, white_left);
        const std::vector<Rgba> as_kept = paint_glyph(canvas, tinted, color);
        const std::vector<Rgba> on_the_way = paint_glyph(canvas, white, color);
        int largest = 0;
        for (std::size_t at = 0; at < as_kept.size(); ++at) {
            const Rgba one = as_kept[at];
            const Rgba other = on_the_way[at];
            // The largest difference in any channel of any pixel counts. One step is allowed,
            // because the two ways multiply the colour in at different stages and so round
            // differently.
            largest = std::max(
                {largest, std::abs(one.r - other.r), std::abs(one.g - other.g), std::abs(one.b - other.b)});
        }
        EXPECT_LE(largest, 1) << static_cast<int>(color.a);
        // Two blank sheets would also compare equal, so some pixels must differ from the
        // background.
        EXPECT_GT(std::ranges::count_if(as_kept, [](Rgba pixel) { return pixel != kGrey; }), 20);
    }
}

TEST_F(Fonts, KeepsGlyphsInAFewColoursAndLeavesTheRestAndColourGlyphsToBeTinted)
{
    int left = 0;
    // Uses up all the places for kept colours, each with a different red.
    for (std::size_t shade = 0; shade < Font::kTints; ++shade)
        EXPECT_TRUE(regular().raster(U'a', 0, Rgba{static_cast<std::uint8_t>(shade), 0, 0}, &left).tinted);
    // With no place left, the font hands back the plain white glyph, and the caller has to tint it
    // while drawing.
    const Glyph& beyond = regular().raster(U'a', 0, Rgba{0, 0, 99}, &left);
    EXPECT_FALSE(beyond.tinted);
    EXPECT_EQ(&beyond, &regular().glyph(U'a'));
    // Black was the first shade of the loop; asking for one colour too many must not have pushed
    // it out.
    EXPECT_TRUE(regular().raster(U'a', 0, Rgba{0, 0, 0}, &left).tinted) << "a kept colour stays";
    // Black is a kept colour, yet a glyph with colours of its own is never marked as tinted.
    EXPECT_FALSE(regular().raster(U'🍎', 0, Rgba{0, 0, 0}, &left).tinted);
}

// Text is measured far more than it is drawn, and drawn in a kept colour far more than white: a white
// glyph's picture is made when it is first drawn white, and paints as one drawn white at once.
TEST_F(Fonts, MakesAWhiteGlyphsPictureOnlyWhenItIsFirstDrawnWhite)
{
    // Measuring must leave this count unchanged, which shows that it takes no texture space.
    const std::size_t pages = regular().texture_pages();
    regular().measure("Quills & figures 0123456789");
    const Glyph& measured = regular().glyph(U'Q');
    EXPECT_TRUE(measured.inked());
    EXPECT_EQ(measured.texture, nullptr);
    EXPECT_EQ(regular().texture_pages(), pages);

    const Rgba color{28, 28, 32};
    int left = 0;
    EXPECT_TRUE(regular().raster(U'Q', 0.5f, color, &left).tinted);
    // Position 0.5 is phase 2, so this is the white glyph behind the tinted one just drawn; making
    // the tint must not have made its picture too.
    EXPECT_EQ(regular().variant(U'Q', 2).texture, nullptr) << "the tint is made from the coverage";

    const Glyph& white = regular().raster(U'Q', 0.5f, false, &left);
    ASSERT_NE(white.texture, nullptr);
    // The picture is added to the entry that was already there, not to a second one.
    EXPECT_EQ(&white, &regular().variant(U'Q', 2));
    const std::vector<Rgba> drawn_late = paint_glyph(canvas, white, color);
    // This font draws the glyph white as its very first act, which gives the pixels that the late
    // picture has to match.
    Font fresh;
    ASSERT_TRUE(fresh.load(regular().face(), regular().size(), canvas.renderer()));
    const std::vector<Rgba> drawn_at_once =
        paint_glyph(canvas, fresh.raster(U'Q', 0.5f, false, &left), color);
    EXPECT_TRUE(drawn_late == drawn_at_once);
    EXPECT_GT(std::ranges::count_if(drawn_late, [](Rgba pixel) { return pixel != kGrey; }), 20);
}

/// Characters of every kind that a font meets: its own, borrowed from a fallback face, in colour, boxed,
/// ignorable, controls, and a seeded spread over the planes in use.
std::u32string characters_of_every_kind(unsigned seed)
{
    std::u32string text = U"Aa\u00E9\u0153\u01C4\u03BB\u0416\u05D0\u0639\u0915\u0E01\u10D0\u1E9E\u2603"
                          U"\u4E2D\uAC00\uE000\uFB01\U0001D49C\U0001F600\U0001F680\U00020000\u200B\u00AD"
                          U"\u0085\u0007\u007F\u0378";
    text.push_back(kUnassigned);
    // The fixed seed repeats the same characters on every run. Values from 0xD800 to 0xDFFF are
    // surrogates, not characters, and are skipped, so fewer than 600 may be added.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> spread(0x20, 0x3FFFF);
    for (int i = 0; i < 600; ++i)
        if (const char32_t cp = spread(random); cp < 0xD800 || cp > 0xDFFF)
            text.push_back(cp);
    return text;
}

/// What a glyph says of its size and place, its pixels apart.
auto placement(const Glyph& glyph)
{
    // The texture and the tinted flag are left out, since they depend on how the glyph was made
    // and not on its shape.
    return std::tuple(glyph.w, glyph.h, glyph.texture_w, glyph.left, glyph.top, glyph.advance, glyph.color);
}

// A glyph is measured without rendering it; the size and place that it is measured with are those of its
// pixels when it is drawn, as they are of the same glyph rendered at once for light text.
TEST_F(Fonts, AGlyphMeasuredUnrenderedHasThePlaceOfItsPixels)
{
    const FontRole roles[] = {FontRole::regular, FontRole::bold, FontRole::italic, FontRole::mono};
    for (const FontRole role : roles) {
        for (const int size : {7, 12, 16, 31}) {
            Font font;
            ASSERT_TRUE(font.load(canvas.fonts().pick(role).face(), size, canvas.renderer()));
            // The size serves as the seed, so each size meets its own random characters.
            const std::u32string text = characters_of_every_kind(static_cast<unsigned>(size));
            // Holds copies, all taken before anything is drawn; references would show the values
            // after rendering and the comparison would prove nothing.
            std::vector<Glyph> measured;
            for (const char32_t cp : text)
                measured.push_back(font.glyph(cp));
            for (std::size_t at = 0; at < text.size(); ++at) {
                const char32_t cp = text[at];
                SCOPED_TRACE(testing::Message() << font.face().path << " @ " << size << " U+" << std::hex
                                                << static_cast<std::uint32_t>(cp));
                // Variants from `kPhases` on are for light text, so this is the light glyph at a
                // whole pixel.
                const Glyph& light = font.variant(cp, Font::kPhases);
                EXPECT_EQ(placement(measured[at]), placement(light));
                int left = 0;
                const Glyph& drawn = font.raster(cp, 0, false, &left);
                EXPECT_EQ(placement(drawn), placement(measured[at]));
                EXPECT_EQ(left, drawn.left);
                // A glyph without ink, such as a space, must have no texture even after it was
                // drawn.
                EXPECT_EQ(drawn.texture != nullptr, drawn.inked());
                EXPECT_EQ(font.raster(cp, 0, Rgba{20, 30, 200}, &left).texture != nullptr, drawn.inked());
            }
        }
    }
}

// A glyph measured and drawn later paints as the same glyph drawn at once, in white and in a colour.
TEST_F(Fonts, AGlyphDrawnLongAfterItWasMeasuredPaintsAsOneDrawnAtOnce)
{
    const std::u32string text = characters_of_every_kind(7);
    Font measured_first;
    ASSERT_TRUE(measured_first.load(regular().face(), regular().size(), canvas.renderer()));
    for (const char32_t cp : text)
        static_cast<void>(measured_first.glyph(cp));
    const Rgba color{28, 28, 32};
    int left = 0;
    for (const char32_t cp : text) {
        SCOPED_TRACE(static_cast<std::uint32_t>(cp));
        // A new font for each character ensures that nothing was measured or drawn before it.
        Font at_once;
        ASSERT_TRUE(at_once.load(regular().face(), regular().size(), canvas.renderer()));
        const std::vector<Rgba> drawn_at_once =
            paint_glyph(canvas, at_once.raster(cp, 0, false, &left), color);
        EXPECT_TRUE(paint_glyph(canvas, measured_first.raster(cp, 0, false, &left), color) == drawn_at_once);
        EXPECT_TRUE(paint_glyph(canvas, measured_first.raster(cp, 0, color, &left), color) ==
                    paint_glyph(canvas, at_once.raster(cp, 0, color, &left), color));
    }
}

// Glyphs share their textures with others; one drawn from among hundreds must paint as one drawn by a
// font that has made nothing else, in a kept colour, a light one, a translucent one and one tinted on
// the way.
TEST_F(Fonts, AGlyphAmongManyPaintsAsTheSameGlyphMadeAlone)
{
    // Even shades are opaque and odd ones translucent: shade 3 is red 48 with alpha 128. The reds
    // stay distinct only while 16 times the shade fits in a byte, so for at most 16 shades.
    const auto kept_shade = [](std::size_t shade) {
        const std::uint8_t alpha = shade % 2 == 0 ? Rgba::kOpaque : 128;
        return Rgba{static_cast<std::uint8_t>(16 * shade), 20, 40, alpha};
    };
    const std::u32string_view text = U"Tabular figures 0123456789, jiggly quills (Wq) & more.";
    int left = 0;
    // Every shade, character and quarter makes its own glyph, which fills several textures and
    // uses up the places for kept colours.
    for (std::size_t shade = 0; shade < Font::kTints; ++shade)
        for (const char32_t cp : text)
            for (int quarter = 0; quarter < Font::kPhases; ++quarter)
                regular().raster(cp, 0.25f * quarter, kept_shade(shade), &left);
    // Without several textures in use, the comparison below would not show whether neighbouring
    // glyphs disturb one another.
    ASSERT_GT(regular().texture_pages(), 2u);

    // The first three colours are kept ones. The last two come after the places are full, so they
    // are tinted while being drawn, one dark and one light.
    const struct {
        char32_t cp;
        float x;
        Rgba color;
    } cases[] = {{U'g', 3.25f, kept_shade(2)},
                 {U'W', 0.5f, kept_shade(14)},
                 {U'q', 7.75f, kept_shade(3)},
                 {U'&', 1.0f, {0, 0, 99}},
                 {U'7', 2.5f, {250, 250, 250}}};
    for (const auto& [cp, x, color] : cases) {
        const std::vector<Rgba> among_many =
            paint_glyph(canvas, regular().raster(cp, x, color, &left), color);
        // The same colours are kept alone, by spaces, which make no glyph.
        Font alone;
        ASSERT_TRUE(alone.load(regular().face(), regular().size(), canvas.renderer()));
        // Left empty, the new font would keep {0, 0, 99} and tint it in advance, and the test
        // would compare two different ways of drawing.
        for (std::size_t shade = 0; shade < Font::kTints; ++shade)
            alone.raster(U' ', 0, kept_shade(shade), &left);
        const std::vector<Rgba> made_alone = paint_glyph(canvas, alone.raster(cp, x, color, &left), color);
        EXPECT_TRUE(among_many == made_alone) << static_cast<char>(cp);
        EXPECT_GT(std::ranges::count_if(made_alone, [](Rgba pixel) { return pixel != kGrey; }), 10);
    }
}

// A column that moves by a fraction of a pixel at every key draws its glyphs at ever new places; the
// font keeps no more than the four places within a pixel of each.
TEST_F(Fonts, KeepsAGlyphInFourPlacesWhereverItIsDrawn)
{
    const std::u32string_view text = U"name value note";
    const Rgba colors[] = {{28, 28, 32}, {240, 220, 90}};
    // Addresses stand for cached glyphs: a position that made a new glyph would return one that is
    // not in this set.
    std::set<const Glyph*> kept;
    int left = 0;
    for (const Rgba color : colors)
        for (const char32_t cp : text)
            for (int quarter = 0; quarter < Font::kPhases; ++quarter)
                kept.insert(&regular().raster(cp, 0.25f * quarter, color, &left));
    const std::size_t pages = regular().texture_pages();
    int strays = 0;
    // The steps reach about 74 pixels and land on many fractions between the quarters. Step 10, at
    // 0.371, is nearest to 0.25 and must return the glyph kept for that phase.
    for (int step = 0; step < 2000; ++step)
        for (const Rgba color : colors)
            for (const char32_t cp : text)
                strays += kept.contains(&regular().raster(cp, 0.0371f * step, color, &left)) ? 0 : 1;
    EXPECT_EQ(strays, 0);
    // Equal page counts confirm that the 2000 steps took no further texture space.
    EXPECT_EQ(regular().texture_pages(), pages);
}

TEST_F(Fonts, MeasuresWholeCharactersAndRoundsUp)
{
    EXPECT_EQ(regular().measure(""), 0);
    // Advances are in 64ths of a pixel and are added before rounding up. With an advance of 290,
    // three make 870, and 933 / 64 gives 14; rounding each one up first would give 15.
    EXPECT_EQ(regular().measure("iii"), (3 * regular().glyph(U'i').advance + 63) / 64);
    // A stray continuation byte in front and a character cut short at the end add no width.
    EXPECT_EQ(regular().measure("\x80i\xE4\xB8"), regular().measure("i"));

    Font blind;
    // Without a renderer the font still measures the same but makes no textures.
    ASSERT_TRUE(blind.load(regular().face(), 16, nullptr));
    EXPECT_EQ(blind.measure("Wide 中"), regular().measure("Wide 中"));
    EXPECT_EQ(blind.glyph(U'W').texture, nullptr);
}

TEST_F(Fonts, AFaceThatCannotBeOpenedLeavesTheFontEmpty)
{
    const test::TempDir dir;
    // Opening a pipe for reading normally waits for a writer, and none comes, so a loader that
    // opened it plainly would hang here.
    ASSERT_EQ(mkfifo(dir.path("pipe.ttf").c_str(), 0600), 0);
    const FontFace good = regular().face();
    for (const FontFace& face :
         {FontFace{dir.path("none.ttf")}, FontFace{dir.write("junk.ttf", "junk")},
          FontFace{dir.path("pipe.ttf")}, FontFace{good.path, 7}, FontFace{good.path, -1}}) {
        // Loading a good font in each round gives the failing load something to clear; after the
        // first failure the font would otherwise be empty already.
        ASSERT_TRUE(regular().load(good, 16, nullptr));
        Font& font = regular();
        ASSERT_GT(font.measure("a"), 0);
        // A failed load does not fall back to the font held before: it is dropped, and text then
        // measures 0.
        EXPECT_FALSE(font.load(face, 16, nullptr)) << face.path;
        EXPECT_FALSE(font.loaded());
        EXPECT_EQ(font.measure("a"), 0);
    }
}

/// What another program may do to a font file while it is in use: empty it, or write another font or
/// other bytes over it in place, as a copy or a reinstall does.
void change_in_place(const std::string& path, std::string_view how, const std::string& other_font)
{
    const std::string bytes = how == "emptied"        ? std::string()
                              : how == "another font" ? test::read_test_file(other_font)
                                                      : std::string(4096, '\x7f');
    // This mode opens the existing file without replacing it, so a font that still has it open
    // meets the change. Writing a new file and renaming it over the old one would leave the old
    // contents in use.
    std::FILE* const file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(file), 0), 0);
    // For "emptied" both sides are 0, so the check holds there too.
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

TEST_F(Fonts, AFontFileChangedInPlaceWhileInUseCostsGlyphsNotTheProgram)
{
    const std::string other = canvas.fonts().pick(FontRole::mono).face().path;
    for (std::string_view how : {"emptied", "another font", "junk"}) {
        SCOPED_TRACE(how);
        const test::TempDir dir;
        // The fonts are copied into the temporary directory because the test overwrites them, and
        // the installed files must stay whole.
        const std::string body = dir.write("body.ttf", test::read_test_file(regular().face().path));
        Font font;
        ASSERT_TRUE(font.load({body}, 16, canvas.renderer()));
        MathFont math;
        ASSERT_TRUE(
            math.load(dir.write("math.otf", test::read_test_file(find_math_font_path())), canvas.renderer()));
        // Measured before the change, so that the widths already handed out can be checked against
        // it afterwards.
        const int drawn = font.measure("ab");
        ASSERT_GT(drawn, 0);

        change_in_place(body, how, other);
        change_in_place(dir.path("math.otf"), how, other);
        // Letters not drawn before are read from the file now: each gets a glyph that shows and takes room,
        // from another face or a box at worst, and none of what now stands at its place in the file.
        for (char32_t cp = U'A'; cp <= U'z'; ++cp) {
            static_cast<void>(font.has_glyph(cp));
            int left = 0;
            static_cast<void>(font.raster(cp, 0.25F, false, &left));
            static_cast<void>(math.raster(math.glyph(cp), 20, Rgba{20, 20, 20}));
            static_cast<void>(math.metrics(math.glyph(cp)));
            const Glyph& glyph = font.glyph(cp);
            EXPECT_GT(glyph.advance, 0) << static_cast<std::uint32_t>(cp);
            EXPECT_GT(glyph.w, 0) << static_cast<std::uint32_t>(cp);
        }
        for (char32_t cp : {U'ж', U'λ', U'中', U'😀'})
            EXPECT_GT(font.glyph(cp).advance, 0) << static_cast<std::uint32_t>(cp);
        // Text laid out before the change must keep its width, whatever the file holds now.
        EXPECT_EQ(font.measure("ab"), drawn);
        // Letters measured before the change are rendered only now, from what the file holds now.
        for (char32_t cp : {U'a', U'b'}) {
            int left = 0;
            const Glyph& glyph = font.raster(cp, 0, Rgba{20, 20, 20}, &left);
            EXPECT_EQ(glyph.texture != nullptr, glyph.inked()) << static_cast<std::uint32_t>(cp);
            EXPECT_EQ(font.measure("ab"), drawn);
        }
    }
}

TEST_F(Fonts, ASetTakesEachRoleFromItsFamilyAtItsSize)
{
    FontSet set;
    // The first family does not exist, so the second is taken, and it is found although its case
    // differs from the installed name.
    ASSERT_TRUE(set.load(nullptr, "", 16, 24, {.body = {"No Such Family", "dejavu serif"}}));
    // The sizes expected below follow from these and not from the ones given to `load`: the small
    // roles get 17 where the body has 20. Only body families were named, so the mono roles stay
    // with the default.
    set.set_sizes(20, 28);
    const struct {
        FontRole role;
        const char* file;
        int size;
    } cases[] = {
        {FontRole::regular, "/DejaVuSerif.ttf", 20},
        {FontRole::bold, "/DejaVuSerif-Bold.ttf", 20},
        {FontRole::heading, "/DejaVuSerif-Bold.ttf", 28},
        {FontRole::mono, "/DejaVuSansMono.ttf", 20},
        {FontRole::small_mono, "/DejaVuSansMono.ttf", 17},
        {FontRole::small_bold, "/DejaVuSerif-Bold.ttf", 17},
    };
    for (const auto& [role, file, size] : cases) {
        EXPECT_THAT(set.pick(role).face().path, EndsWith(file));
        EXPECT_EQ(set.pick(role).size(), size) << file;
    }
}

TEST_F(Fonts, AnUnreadableBodyFontGivesWayToTheDefaultFamily)
{
    const test::TempDir dir;
    FontSet set;
    // The unreadable file does not make the load fail; the set must still come up with a usable
    // font.
    ASSERT_TRUE(set.load(nullptr, dir.write("body.ttf", "junk"), 16, 24, {}));
    EXPECT_THAT(set.pick(FontRole::regular).face().path, EndsWith("/DejaVuSans.ttf"));
}

TEST_F(Fonts, ARoleWithoutAFontBorrowsARelatedOne)
{
    FontSet& set = canvas.fonts();
    // Loading an empty face fails, and a failed load empties the font, which is how these roles
    // lose theirs.
    for (const FontRole role : {FontRole::small_bold_italic, FontRole::small_bold, FontRole::small_mono})
        set.pick(role).load({}, 14, nullptr);
    // The bold small font was emptied as well, so the search goes on to the plain small one.
    EXPECT_EQ(&set.pick(FontRole::small_bold_italic), &set.pick(FontRole::small));
    EXPECT_EQ(&set.pick(FontRole::small_mono), &set.pick(FontRole::mono));
    // A value outside the named roles must still give a font.
    EXPECT_EQ(&set.pick(static_cast<FontRole>(200)), &set.pick(FontRole::regular));
}

TEST_F(Fonts, TheMathFontFollowsTheRendererOfItsSet)
{
    FontSet set;
    // The same set is loaded twice, first without a renderer. The math font is fetched anew after
    // each load and must have textures only the second time.
    for (SDL_Renderer* renderer : {static_cast<SDL_Renderer*>(nullptr), canvas.renderer()}) {
        ASSERT_TRUE(set.load(renderer, "", 16, 24, {}));
        MathFont* math = set.math_font();
        ASSERT_NE(math, nullptr);
        EXPECT_EQ(math->raster(math->glyph(U'x'), 16, Rgba{20, 20, 20}).pixels.texture != nullptr,
                  renderer != nullptr);
    }
}

TEST(GlyphBitmaps, TheBoxSpellsTheCodePoint)
{
    // The four hex digits stand in two rows, 1A above 7F, each digit 3 by 5. Two borders, two
    // digits and three gaps make 2 + 6 + 3 = 11 columns, and 2 + 10 + 3 = 15 rows.
    const RgbaBitmap box = missing_glyph_bitmap(0x1A7F, 14);
    std::vector<std::string> rows(static_cast<std::size_t>(box.height));
    // Only the fourth byte of each pixel, its alpha, decides the mark. Dividing by the width gives
    // the row: pixel 13 of 11 columns is in row 1.
    for (std::size_t i = 0; i < box.bytes.size() / kRgbaChannels; ++i)
        rows[i / box.width] += box.bytes[i * kRgbaChannels + 3] != 0 ? '#' : '.';
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "###########",  //
                        "#.........#",  //
                        "#..#..###.#",  //
                        "#.##..#.#.#",  //
                        "#..#..###.#",  //
                        "#..#..#.#.#",  //
                        "#.###.#.#.#",  //
                        "#.........#",  //
                        "#.###.###.#",  //
                        "#...#.#...#",  //
                        "#...#.###.#",  //
                        "#...#.#...#",  //
                        "#...#.#...#",  //
                        "#.........#",  //
                        "###########",
                    }));
    EXPECT_EQ(missing_glyph_bitmap(0xE000, 12).height, 13);
    // Twice the 11 columns of the box drawn above.
    EXPECT_EQ(missing_glyph_bitmap(0xE000, 32).width, 22);
}

TEST(GlyphBitmaps, DarkTextIsThinnedAndLightTextThickened)
{
    // Half coverage, 128, moves by 16 either way: down for dark text, up for light.
    EXPECT_EQ(coverage_curve(false)[128], 112);
    EXPECT_EQ(coverage_curve(true)[128], 144);
}

TEST(GlyphBitmaps, ResamplingWeighsPixelsByTheAreaCovered)
{
    // Three pixels become two, so each result covers one and a half. The first takes all of the
    // empty pixel and half of the second: red is 45 / 1.5 = 30 and alpha 127.5 / 1.5 = 85. The
    // second takes the other half and all of the third: red is (45 + 180) / 1.5 = 150.
    const std::uint8_t row[] = {0, 0, 0, 0, 90, 30, 0, 255, 180, 0, 0, 255};
    EXPECT_THAT(resample_premultiplied({row, 3, 1, sizeof row}, 2, 1),
                ElementsAre(30, 10, 0, 85, 150, 10, 0, 255));
}

}  // namespace
}  // namespace quorvel

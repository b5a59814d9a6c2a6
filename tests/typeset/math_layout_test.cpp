#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/heap_figures.h"
#include "support/software_canvas.h"
#include "typeset/math/math_font.h"
#include "typeset/math/math_layout.h"
#include "typeset/math/tex_parser.h"

namespace quorvel {
namespace {

constexpr float kTolerance = 1e-4f;

/// A font with the default constants whose glyphs are numbered by code point and all of one size.
/// "∫" slants, "(" has one larger form and can be assembled, and "?" is missing.
class BlockFace : public MathFace {
public:
    static constexpr GlyphId kLargeParen = 1;

    GlyphId glyph(char32_t cp) const override { return cp == U'?' || cp > 0xFFFF ? 0 : cp; }

    MathGlyph metrics(GlyphId glyph) const override
    {
        if (glyph == kLargeParen)
            return {.advance = 1, .ascent = 1.5f};
        return {.advance = 1, .ascent = 0.5f, .ink_width = 1, .italic = glyph == U'∫' ? 0.2f : 0};
    }

    const MathConstants& constants() const override { return constants_; }

    std::vector<GlyphVariant> variants(GlyphId glyph, StretchAxis) const override
    {
        if (glyph == U'(')
            return {{glyph, 0.5f}, {kLargeParen, 1.5f}};
        return {{glyph, 0.5f}};
    }

    std::span<const MathPart> assembly(GlyphId glyph, StretchAxis) const override
    {
        static constexpr MathPart kParts[] = {
            {U'⎝', 0, 0.2f, 0.5f}, {U'⎜', 0.2f, 0.2f, 0.5f, true}, {U'⎛', 0.2f, 0, 0.5f}};
        return glyph == U'(' ? kParts : std::span<const MathPart>{};
    }

private:
    MathConstants constants_;
};

MathBox set(std::string_view tex, const MathFace& face = BlockFace())
{
    const MathParse parse = parse_math(tex);
    EXPECT_EQ(parse.error, "") << tex;
    return layout_math(parse.root, face, false);
}

MathItem item_of(const MathBox& box, GlyphId glyph)
{
    const auto found = std::ranges::find(box.items, glyph, &MathItem::glyph);
    if (found == box.items.end())
        throw std::runtime_error("the glyph was not set");
    return *found;
}

TEST(MathLayout, SpacesAtomsByTheirClasses)
{
    const std::pair<std::string_view, float> widths[] = {
        {"", 0},
        {"a+b", 3 + 2 * kMediumSpace},
        {"-a", 2},
        {"a+=b", 4 + 2 * kThickSpace},
        {"a++b", 4 + 2 * kMediumSpace},
        {"a,b", 3 + kThinSpace},
        {R"(a\quad{}=b)", 4 + 2 * kThickSpace},
        {R"(a\!)", 1 - kThinSpace},
        {R"(\scriptstyle a+b)", 3 * 0.7f},
        {R"(\scriptstyle\ln a)", (3 + kThinSpace) * 0.7f},
        {R"(\text{a ?})", 1.75f},
        {R"(\frac ab)", 0.7f + 0.24f},
        {R"(\phantom a\vphantom b)", 1},
        {R"(\begin{aligned}a&b&c\end{aligned})", 3 + 2},
        {R"(\begin{aligned}&=\end{aligned})", 1 + kThickSpace},
    };
    for (const auto& [tex, width] : widths)
        EXPECT_NEAR(set(tex).width, width, kTolerance) << tex;
}

TEST(MathLayout, PlacesEachPartOfAConstruction)
{
    // Where the "z" of each formula goes, and at what size.
    const struct {
        std::string_view tex;
        float x, y, size;
    } cases[] = {
        {R"(\frac za)", 0.12f, 0.4f, 0.7f},
        {R"(\dfrac z{aa})", 0.62f, 0.68f, 1},
        {R"(\frac az)", 0.12f, -0.35f, 0.7f},
        {R"(\genfrac{}{}{0}{}{z\vphantom{\big(}}a)", 0.12f, 0.4f + 0.11f, 0.7f},
        {"a^z", 1, 0.4f, 0.7f},
        {R"(\overline{a^z})", 1, 0.3f, 0.7f},
        {"a^{a^z}", 1.7f, 0.4f + 0.28f, 0.5f},
        {R"({\big(}^z)", 1, 1 - 0.14f, 0.7f},
        {"a_z", 1, -0.15f, 0.7f},
        {R"(\overline{a_z^a})", 1, -0.1f, 0.7f},
        {R"(\displaystyle\int_z)", 0.8f, -0.15f, 0.7f},
        {R"(\displaystyle\sum^z)", 0.15f, 0.62f, 0.7f},
        {R"(\displaystyle\sum\nolimits^z)", 1, 0.4f, 0.7f},
        {R"(\int\limits_z)", 0.05f, -0.6f, 0.7f},
        {R"(\underset za)", 0.15f, -0.6f, 0.7f},
        {R"(\sqrt[z]a)", 0.28f, 0.41f, 0.5f},
        {R"(\sqrt[a]z)", 1.23f, 0, 1},
        {R"(\xrightarrow z)", 0.45f, 0.6f, 0.7f},
        {R"(\begin{array}{cr}a&aa\\a&z\end{array})", 3, 0.25f - 0.84f, 1},
    };
    for (const auto& [tex, x, y, size] : cases) {
        const MathItem z = item_of(set(tex), U'z');
        EXPECT_NEAR(z.x, x, kTolerance) << tex;
        EXPECT_NEAR(z.y, y, kTolerance) << tex;
        EXPECT_EQ(z.size, size) << tex;
    }
}

TEST(MathLayout, StretchesByVariantsAndThenByAssembly)
{
    EXPECT_EQ(set(R"(\big()").items.at(0).glyph, BlockFace::kLargeParen);
    EXPECT_EQ(set(R"(\Bigg[)").items.at(0).glyph, U'[');

    const MathBox tall = set(R"(\Bigg()");
    EXPECT_EQ(tall.items.size(), 7u);
    EXPECT_NEAR(tall.height, 1.5f + 0.25f, kTolerance);
    EXPECT_NEAR(tall.depth, 1.5f - 0.25f, kTolerance);

    std::string rows;
    for (int i = 0; i < 100; ++i)
        rows += R"(\\)";
    EXPECT_EQ(set(R"(\left(\substack{)" + rows + R"(}\right.)").items.size(), 2u + 64u);
}

TEST(MathLayout, StrikesThroughASymbolThatHasNoNegatedForm)
{
    const MathBox box = set(R"(a\not\perp b)");
    EXPECT_EQ(item_of(box, U'/').x, item_of(box, U'⊥').x);
    EXPECT_EQ(box.width, set(R"(a\perp b)").width);
}

/// "x+x+…+x", of so many terms: a long row of atoms, two nodes a term.
std::string sum_of_x(std::size_t terms)
{
    std::string tex = "x";
    for (std::size_t term = 1; term < terms; ++term)
        tex += "+x";
    return tex;
}

/// Expects two boxes to keep the same items and runs, bit for bit.
void expect_same_box(const MathBox& got, const MathBox& want, const std::string& what)
{
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.depth, want.depth) << what;
    ASSERT_EQ(got.items.size(), want.items.size()) << what;
    for (std::size_t at = 0; at < want.items.size(); ++at)
        ASSERT_EQ(got.items[at], want.items[at]) << what << ", item " << at;
    const auto same_runs = [](const std::vector<MathItemRun>& left, const std::vector<MathItemRun>& right) {
        return std::ranges::equal(left, right, [](const MathItemRun& a, const MathItemRun& b) {
            return a.end == b.end && a.left == b.left && a.right == b.right && a.bottom == b.bottom &&
                   a.top == b.top && a.reach == b.reach;
        });
    };
    EXPECT_TRUE(same_runs(got.runs, want.runs)) << what;
    EXPECT_TRUE(same_runs(got.run_groups, want.run_groups)) << what;
}

class MathInRealFont : public testing::Test {
protected:
    test::SoftwareCanvas canvas{400, 200};
    MathFont& font = *canvas.fonts().math_font();
};

TEST_F(MathInRealFont, ReadsItsMathTable)
{
    EXPECT_TRUE(font.has_math());
    EXPECT_FLOAT_EQ(font.constants().fraction_rule_thickness, 0.04f);
    EXPECT_FLOAT_EQ(font.constants().radical_kern_after_degree, -0.556f);
    EXPECT_GT(font.metrics(font.glyph(U'𝑓')).italic, 0);
    EXPECT_TRUE(font.metrics(font.glyph(U'𝑓')).top_accent);
    EXPECT_EQ(font.variants(font.glyph(U'('), StretchAxis::Vertical).size(), 8u);
    EXPECT_EQ(font.assembly(font.glyph(U'{'), StretchAxis::Vertical).size(), 5u);
    EXPECT_FALSE(font.assembly(font.glyph(U'→'), StretchAxis::Horizontal).empty());
}

TEST_F(MathInRealFont, SurvivesATableCutShortOrNoneAtAll)
{
    const LibraryHandle library = open_freetype();
    const std::vector<std::uint8_t> table = sfnt_table(open_face(library, {find_math_font_path()}), "MATH");
    for (std::size_t size = 30; size < table.size(); size += size / 4) {
        const MathConstants constants = parse_math_table(std::span(table).first(size), 1000).constants;
        EXPECT_EQ(constants.radical_rule_thickness, size < 208 ? 0 : 0.04f) << size;
    }

    ASSERT_TRUE(font.load(data_file("fonts/DroidSansFallbackFull.ttf"), nullptr));
    EXPECT_FALSE(font.has_math());
    EXPECT_EQ(font.constants().fraction_rule_thickness, MathConstants{}.fraction_rule_thickness);
    EXPECT_FALSE(font.load("", nullptr));
    EXPECT_EQ(set(R"(\sqrt x)", font).items.size(), 1u);
}

TEST_F(MathInRealFont, BracesHugTheirBase)
{
    const MathBox base = set("xxxx", font);
    EXPECT_LT(set(R"(\overbrace{xxxx})", font).height, base.height + 0.45f);
    EXPECT_LT(set(R"(\underbrace{xxxx})", font).depth, base.depth + 0.55f);
}

TEST_F(MathInRealFont, DrawsWithinTheBoxItReports)
{
    constexpr int kScale = 24;
    for (const std::string_view tex :
         {R"(\dfrac{-b\pm\sqrt[3]{b^2}}{2a})", R"(\displaystyle\sum_{i=1}^n\int_0^1 x)",
          R"(a\underbrace{a+b}_ma)", R"(\begin{cases}a&b\\c&d\\e&f\\g&h\end{cases})",
          R"(a\overbrace{\hat x+y}^n\xleftarrow[a]{bcd}a)"}) {
        const MathBox box = set(tex, font);
        const auto pixels = [](float em) { return static_cast<int>(std::ceil(em * kScale)) + 1; };
        canvas.clear();
        draw_math(canvas.renderer(), font, box, 10, 100, kScale, {0, 0, 0});
        const int ink = canvas.ink(
            {9, 100 - pixels(box.height), pixels(box.width) + 1, pixels(box.height) + pixels(box.depth)});
        EXPECT_GT(ink, 100) << tex;
        EXPECT_EQ(ink, canvas.ink()) << tex;
    }
}

/// Every pixel of the canvas, read back.
std::vector<Rgba> pixels_of(const test::SoftwareCanvas& canvas)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            pixels.push_back(canvas.pixel(x, y));
    return pixels;
}

/// Clips the canvas to `clip`, or not at all, and answers the area that can then change.
SDL_FRect clip_canvas(test::SoftwareCanvas& canvas, const std::optional<SDL_Rect>& clip)
{
    SDL_SetRenderClipRect(canvas.renderer(), clip ? &*clip : nullptr);
    SDL_FRect shown{0, 0, static_cast<float>(canvas.width()), static_cast<float>(canvas.height())};
    if (clip)
        SDL_RectToFRect(&*clip, &shown);
    return shown;
}

/// A long formula of fractions, roots, scripts and bars, of the seed's choosing.
std::string seeded_formula(std::mt19937& random, int most_pieces)
{
    static constexpr std::string_view kPieces[] = {"x",
                                                   R"(\frac{a}{b})",
                                                   R"(\sqrt{y})",
                                                   "z^{2}_{i}",
                                                   R"(\overline{ab})",
                                                   R"(\sum_{k=1}^n k)",
                                                   R"(\left(q\right))"};
    std::string tex;
    const auto count = std::uniform_int_distribution<int>(most_pieces / 10, most_pieces)(random);
    for (int piece = 0; piece < count; ++piece) {
        if (piece > 0)
            tex += random() % 2 ? "+" : "=";
        tex += kPieces[random() % std::size(kPieces)];
    }
    return tex;
}

TEST_F(MathInRealFont, DrawsTheSamePixelsWhenToldWhatCanBeSeen)
{
    int inked = 0;
    // The later seeds set formulas of thousands of items, whose runs a drawing passes over in groups.
    for (unsigned seed = 1; seed <= 32; ++seed) {
        std::mt19937 random(seed);
        const bool long_one = seed > 24;
        const std::string tex = seeded_formula(random, long_one ? 3000 : 200);
        const MathBox box = set(tex, font);
        EXPECT_EQ(!box.run_groups.empty(), box.runs.size() > 64) << "seed " << seed;
        const float scale = std::uniform_int_distribution<int>(8, 40)(random);
        // A long one is seen somewhere along its length.
        const int reach = long_one ? static_cast<int>(box.width * scale) : 3000;
        const auto x = static_cast<float>(std::uniform_int_distribution<int>(-reach, 350)(random));
        const auto y = static_cast<float>(std::uniform_int_distribution<int>(-40, 260)(random));
        std::optional<SDL_Rect> clip;
        if (seed % 3 != 0)
            clip = SDL_Rect{std::uniform_int_distribution<int>(0, 150)(random),
                            std::uniform_int_distribution<int>(0, 80)(random),
                            std::uniform_int_distribution<int>(1, 250)(random),
                            std::uniform_int_distribution<int>(1, 120)(random)};
        const SDL_FRect shown = clip_canvas(canvas, clip);

        canvas.clear();
        draw_math(canvas.renderer(), font, box, x, y, scale, {0, 0, 0});
        const std::vector<Rgba> whole = pixels_of(canvas);
        canvas.clear();
        draw_math(canvas.renderer(), font, box, x, y, scale, {0, 0, 0}, shown);
        EXPECT_EQ(pixels_of(canvas), whole) << "seed " << seed << ": " << tex;
        inked += canvas.ink() > 0 ? 1 : 0;
    }
    SDL_SetRenderClipRect(canvas.renderer(), nullptr);
    EXPECT_GT(inked, 11);
}

// A long row, as a formula of megabytes mostly is, is set straight into the items that its box keeps: it
// keeps what the box set whole keeps, item by item and run by run, in either style.
TEST_F(MathInRealFont, SetsALongRowAsTheWholeBoxKeepsIt)
{
    for (const unsigned seed : {1u, 2u}) {
        std::mt19937 random(seed);
        static constexpr std::string_view kPieces[] = {
            "x", R"(\frac{a}{b})", "z^{2}_{i}", R"(\sum_{k=1}^n k)", R"(\left(q\right))", R"(\,)", "-"};
        static constexpr std::string_view kBetween[] = {"+", "=", ",", " "};
        std::string tex;
        for (int piece = 0; piece < 40'000; ++piece)
            tex.append(kBetween[random() % std::size(kBetween)])
                .append(kPieces[random() % std::size(kPieces)]);
        const bool display = seed == 2;
        MathParse parse = parse_math(tex);
        ASSERT_GE(parse.root.children.size(), std::size_t{64 * 1024});
        const MathBox whole = layout_math(parse.root, font, display);
        const MathBox row = layout_math(std::move(parse.root), font, display);
        EXPECT_FALSE(whole.run_groups.empty());
        expect_same_box(row, whole, "seed " + std::to_string(seed));
    }
}

// A long source is set as it is read, its top row a node at a time: what it sets is what its whole tree
// sets, item by item and run by run, wherever binary operators, spaces, style changes and stray closers fall
// among the nodes; and a source that holds an infix fraction, which makes what came before it a numerator, is
// read whole.
TEST_F(MathInRealFont, ReadsAndSetsALongRowAsItsWholeTreeSetsIt)
{
    static constexpr std::string_view kPieces[] = {"x",
                                                   R"(\frac{a}{b})",
                                                   "z^{2}_{i}",
                                                   R"(\sum_{k=1}^n k)",
                                                   R"(\left(q\right))",
                                                   R"(\,)",
                                                   R"(\!)",
                                                   "-",
                                                   "+",
                                                   "(",
                                                   ")",
                                                   ",",
                                                   "=",
                                                   "{}",
                                                   R"(\quad )"};
    struct Case {
        std::string_view what;
        std::string_view head;
        std::string_view tail;
        std::string_view between;  ///< Put in once, a third of the way along.
        bool display = false;
    };
    const Case cases[] = {
        {"pieces"},
        {"pieces in display style", "", "", "", true},
        {"unspaced nodes first and a binary operator last", R"(\,\!\,)", "+"},
        {"a stray closer", "", "", "}"},
        {"a style for the rest", "", "", R"(\scriptstyle)"},
        {"an infix fraction", "", "", R"(\over)"},
        {"an infix fraction in a group", "", "", R"({a\choose b})"},
    };
    std::mt19937 random(7);
    for (const Case& each : cases) {
        std::string tex(each.head);
        constexpr int kCount = 30'000;
        for (int piece = 0; piece < kCount; ++piece) {
            if (piece == kCount / 3)
                tex.append(each.between);
            tex.append(kPieces[random() % std::size(kPieces)]);
        }
        tex.append(each.tail);
        ASSERT_GE(tex.size(), std::size_t{64 * 1024}) << each.what;
        const MathParse parse = parse_math(tex);
        const MathBox whole = layout_math(parse.root, font, each.display);
        const ReadFormula read = read_and_set_math(tex, font, each.display);
        ASSERT_EQ(parse.notice, "") << each.what;
        ASSERT_TRUE(read.box) << each.what;
        EXPECT_EQ(read.notice, "") << each.what;
        expect_same_box(*read.box, whole, std::string(each.what));
    }
}

// What a bound of the reader or a fault leaves of a long source read a row at a time is what it leaves of one
// read whole: a notice in its place, or nothing at all.
TEST_F(MathInRealFont, ReadsALongRowCutShortAsItsWholeTreeIsCut)
{
    std::string deep(70'000, 'x');
    deep.append(std::string(300, '{')).append("y").append(std::string(300, '}'));
    const ReadFormula cut = read_and_set_math(deep, font, true);
    EXPECT_FALSE(cut.box);
    EXPECT_EQ(cut.notice, parse_math(deep).notice);
    EXPECT_NE(cut.notice, "");

    const std::string nothing = std::string(70'000, ' ') + "}";
    ASSERT_NE(parse_math(nothing).error, "");
    EXPECT_FALSE(read_and_set_math(nothing, font, true).box);
    const std::string blank(70'000, ' ');
    ASSERT_TRUE(read_and_set_math(blank, font, true).box);
    EXPECT_EQ(read_and_set_math(blank, font, true).box->items.size(), 0u);
}

// A long row read and set at once holds the items it has set, a few bytes each, and never the tree that a
// whole reading would hold, of 64 bytes a node.
TEST_F(MathInRealFont, ReadsAndSetsALongRowWithoutHoldingItsTree)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::size_t kTerms = 120'000;
    const std::string tex = sum_of_x(kTerms);
    const std::size_t before = test::allocated();
    std::size_t most = before;
    const MathWorkCheck check = [&] { most = std::max(most, test::allocated()); };
    const ReadFormula read = read_and_set_math(tex, font, true, check);
    ASSERT_TRUE(read.box);
    EXPECT_EQ(read.box->items.size(), 2 * kTerms - 1);
    const double per_node = static_cast<double>(most - before) / static_cast<double>(2 * kTerms - 1);
    EXPECT_LE(per_node, 16) << per_node;
}

// While a long row is set, its tree and what it has set stand side by side: the items set take a few bytes
// each beside the tree, not the room of whole items.
TEST_F(MathInRealFont, SetsALongRowInAFewBytesAnItemBesideItsTree)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::size_t kTerms = 120'000;
    const std::string tex = sum_of_x(kTerms);
    MathParse parse = parse_math(tex);
    const std::size_t nodes = parse.root.children.size();
    const std::size_t with_tree = test::allocated();
    std::size_t most = with_tree;
    const MathWorkCheck check = [&] { most = std::max(most, test::allocated()); };
    const MathBox box = layout_math(std::move(parse.root), font, true, check);
    EXPECT_EQ(box.items.size(), nodes);
    const double per_item = static_cast<double>(most - with_tree) / static_cast<double>(nodes);
    EXPECT_LE(per_item, 16) << per_item;
}

// Each glyph is kept in the colours that it is drawn in: a formula drawn in one colour after another takes
// each, every pixel of it between the paper and that colour.
TEST_F(MathInRealFont, DrawsAFormulaInEachColourItIsGiven)
{
    const MathBox box = set(R"(x_{12}+\sqrt{y})", font);
    const Rgba paper = test::SoftwareCanvas::kPaper;
    // With a step's leeway for how the renderer rounds a blend.
    const auto between = [](std::uint8_t value, std::uint8_t one, std::uint8_t other) {
        return value + 1 >= std::min(one, other) && value <= std::max(one, other) + 1;
    };
    for (const Rgba color : {Rgba{200, 0, 0}, Rgba{0, 0, 200}, Rgba{0, 120, 0, 128}, Rgba{200, 0, 0}}) {
        canvas.clear();
        draw_math(canvas.renderer(), font, box, 10, 60, 40, color);
        int inked = 0;
        int strays = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const Rgba pixel = canvas.pixel(x, y);
                inked += pixel != paper ? 1 : 0;
                const bool toward_color = between(pixel.r, paper.r, color.r) &&
                                          between(pixel.g, paper.g, color.g) &&
                                          between(pixel.b, paper.b, color.b);
                strays += toward_color ? 0 : 1;
            }
        EXPECT_GT(inked, 100) << color.rgb();
        EXPECT_EQ(strays, 0) << color.rgb();
    }
}

// A short formula drawn again unchanged puts what it put the first time, kept by the font; that must leave
// every pixel as setting each glyph again would: formulas as paragraphs hold many of, in sizes and places of
// the seed's choosing, some of them clipped, each in two colours one after the other, and the font's pictures
// let go between two drawings now and then.
TEST_F(MathInRealFont, DrawsAFormulaAgainAsSettingItsGlyphsAgainWould)
{
    static constexpr std::string_view kFormulas[] = {"x_{0}",
                                                     "x_{90817}",
                                                     "x^{2}_{i}",
                                                     R"(f'(x))",
                                                     R"(\alpha+\beta_{jk})",
                                                     R"(\left(q\right))",
                                                     "ABC",
                                                     R"(\sum_{k=1}^n k)",
                                                     R"(\frac{a}{b})",
                                                     R"(\sqrt{y}+\overline{z})",
                                                     R"(e^{i\pi}=-1)",
                                                     R"(\int_0^1 g)"};
    static constexpr Rgba kColors[] = {{0, 0, 0}, {200, 0, 0}, {0, 120, 0, 128}, {30, 60, 200, 40}};
    RendererMathPainter painter(canvas.renderer());
    int kept = 0;
    for (unsigned seed = 1; seed <= 48; ++seed) {
        std::mt19937 random(seed);
        const std::string_view tex = kFormulas[random() % std::size(kFormulas)];
        const auto box = std::make_shared<const MathBox>(set(tex, font));
        const float scale = std::uniform_int_distribution<int>(8, 40)(random);
        const auto x = static_cast<float>(std::uniform_int_distribution<int>(-20, 300)(random));
        const auto y = static_cast<float>(std::uniform_int_distribution<int>(-10, 260)(random));
        std::optional<SDL_Rect> clip;
        if (seed % 3 == 0)
            clip = SDL_Rect{static_cast<int>(x) + std::uniform_int_distribution<int>(-5, 20)(random),
                            static_cast<int>(y) - std::uniform_int_distribution<int>(0, 20)(random),
                            std::uniform_int_distribution<int>(1, 40)(random),
                            std::uniform_int_distribution<int>(1, 40)(random)};
        const SDL_FRect shown = clip_canvas(canvas, clip);
        for (const Rgba color :
             {kColors[random() % std::size(kColors)], kColors[random() % std::size(kColors)]}) {
            canvas.clear();
            draw_math(canvas.renderer(), font, *box, x, y, scale, color);
            const std::vector<Rgba> glyph_by_glyph = pixels_of(canvas);
            for (const char* const drawing : {"first", "again"}) {
                canvas.clear();
                draw_formula(painter, font, box, x, y, scale, color, shown);
                EXPECT_EQ(pixels_of(canvas), glyph_by_glyph)
                    << "seed " << seed << ", " << drawing << ": " << tex << " in " << color.rgb();
                kept += font.formula_glyphs().find(*box, scale, color) ? 1 : 0;
                if (seed % 4 == 0)
                    font.drop_rasters();
            }
        }
    }
    SDL_SetRenderClipRect(canvas.renderer(), nullptr);
    EXPECT_GT(kept, 150);
}

TEST_F(MathInRealFont, NeverDrawsARuleThinnerThanAPixel)
{
    const MathBox box{.items = {{.kind = MathItem::Kind::Rule, .width = 0.001f, .height = 0.001f}}};
    draw_math(canvas.renderer(), font, box, 5, 5, 10, {200, 0, 0});
    EXPECT_EQ(canvas.pixel(5, 5), Rgba(200, 0, 0));
    EXPECT_EQ(canvas.ink(), 1);
}

}  // namespace
}  // namespace quorvel

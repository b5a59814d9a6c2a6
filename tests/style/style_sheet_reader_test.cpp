#include <gmock/gmock.h>

#include "foundation/text.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

DocStyle read(std::string_view text, std::string_view source = "")
{
    DocStyle style = builtin_style();
    apply_style_source(style, text, source);
    return style;
}

TEST(StyleSheetReader, AppliesEveryKindOfForm)
{
    const DocStyle style = read(R"(; A comment, and a stray parenthesis.
        ) (stylesheet (name title) (description "title") (inherit other)
        (page (color ink) (margin-image "desk.png") (fresh-mark none))
        (fonts (body A face) (heading-weight normal) (body-scale 5) (heading-scale 1.5x))
        (role header (font small-code) (space-before 1.5em) (indent -2px) (width 12)
                     (side left) (placement margin) (align end))
        (role cite (underline false) (font bold) (background white))
        (role link (underline maybe))
        (role gallery)
        (define ink grey) (define grey #222) (define face "B C") (define title "Mine")))");

    EXPECT_THAT(style.warnings, IsEmpty());
    EXPECT_EQ(style.display_name, "Mine");
    EXPECT_EQ(style.description, "title");
    EXPECT_EQ(style.color, Rgba(34, 34, 34));
    EXPECT_EQ(style.margin_image, "desk.png");
    EXPECT_FALSE(style.fresh_mark.visible());
    EXPECT_EQ(style.fonts, (FontFamilies{{"A", "B C"}, {}, {}, false}));
    EXPECT_EQ(style.body_scale, 2);
    EXPECT_EQ(style.heading_scale, 1.5f);
    EXPECT_EQ(style.of(BlockRole::Heading), (BlockStyle{.space_before{1.5f, true},
                                                        .space_after{12},
                                                        .indent{-2},
                                                        .font = FontRole::small_mono,
                                                        .width{12},
                                                        .side = FloatSide::Left,
                                                        .placement = Placement::Margin,
                                                        .align = BlockAlign::End}));
    EXPECT_EQ(style.of(InlineKind::Cite),
              (InlineStyle{Rgba(90, 50, 140), {255, 255, 255}, false, FontRole::bold}));
    EXPECT_TRUE(style.of(InlineKind::Link).underline);
}

TEST(StyleSheetReader, ReadsEveryNotationOfAColour)
{
    const std::pair<std::string_view, Rgba> cases[] = {
        {"#aBc", {170, 187, 204}},       {"#010203", {1, 2, 3}},
        {"#ff020304", {255, 2, 3, 4}},   {"black", {0, 0, 0}},
        {"\"transparent\"", {}},         {"(rgba 10 20 30 128)", {10, 20, 30, 128}},
        {"(rgb 300 -4 x)", {255, 0, 0}}, {"(rgb 99999999999 7px (1))", {0, 7, 0}},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(read(concat({"(page (color ", text, "))"})).color, color) << text;
}

TEST(StyleSheetReader, AProblemIsOneWarningAndChangesNothing)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"word", "expected (form …)"},
        {"(\"page\")", "expected (form …)"},
        {"(stylesheet (page (color #222))) (name)", "unknown form (stylesheet …)"},
        {"(page (color))", "expected (property value)"},
        {"(page (ink #000))", "unknown page property ink"},
        {"(page (color #1234))", "bad colour #1234"},
        {"(page (color #-12))", "bad colour #-12"},
        {"(page (color (rgb 1 2)))", "bad colour (…)"},
        {"(define a b) (define b a) (role note (color a))", "bad colour a"},
        {"(fonts (body))", "expected (face \"family\" …)"},
        {"(fonts (heading-weight heavy))", "heading-weight is bold or regular"},
        {"(fonts (size 3))", "unknown fonts entry size"},
        {"(role \"note\")", "expected (role name (property value) …)"},
        {"(role Note)", "unknown role Note"},
        {"(role note (underline #t))", "unknown block property underline"},
        {"(role link (indent 1))", "unknown inline property indent"},
        {"(role link (font mono))", "unknown font mono"},
        {"(role note (side up))", "side is left, right or none"},
        {"(role note (placement up))", "placement is margin, float or flow"},
        {"(role note (align left))", "align is start, center or end"},
        {"(role note (indent 12pt))", "bad length 12pt"},
        {"(role note (indent em))", "bad length em"},
        {"(role note (indent 1e99))", "bad length 1e99"},
        {"(role note (indent nan))", "bad length nan"},
        {"(variant wide)", "expected (variant name (role …) …)"},
        {"(variant wide (page (color #f00)))", "variant wide accepts only role forms"},
        {"(variant wide (role note (indent x)))", "variant wide: bad length x"},
    };
    for (const auto& [text, warning] : cases) {
        const DocStyle style = read(text, "mine");
        EXPECT_THAT(style.warnings, ElementsAre(concat({"mine: ", warning}))) << text;
        EXPECT_TRUE(style.color == default_style().color && style.blocks == default_style().blocks &&
                    style.inlines == default_style().inlines && style.fonts == default_style().fonts)
            << text;
    }
}

TEST(StyleSheetReader, SpecialRunsFollowANewLinkOrMetadataColour)
{
    const DocStyle links = read("(role link (color #a00))");
    EXPECT_FALSE(links.visited_link.color || links.of(RelRole::Author).color ||
                 links.of(RelRole::Hashtag).color);
    EXPECT_TRUE(links.of(RelRole::Date).color);

    const DocStyle metadata = read("(role metadata (color #a00)) (role link (color #1e5ab4))");
    EXPECT_FALSE(metadata.of(RelRole::Date).color || metadata.of(RelRole::Score).color);
    EXPECT_TRUE(metadata.visited_link.color);
}

TEST(StyleSheetReader, AVariantWaitsUntilItIsApplied)
{
    DocStyle style =
        read("(variant wide (role note (indent far))) (variant wide (role note (width 9))) (define far 2em)");
    EXPECT_FALSE(apply_style_variant(style, "narrow"));
    EXPECT_EQ(style.blocks, default_style().blocks);

    EXPECT_TRUE(apply_style_variant(style, "wide"));
    EXPECT_EQ(style.of(BlockRole::Note).indent, (Length{2, true}));
    EXPECT_EQ(style.of(BlockRole::Note).width, Length{9});
}

}  // namespace
}  // namespace quorvel

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "style/style_dirs.h"
#include "style/style_sheet_lookup.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class StyleSheetLookup : public testing::Test {
protected:
    test::StyleDirs dirs;
    DocStyle style;
    std::string error;
};

TEST_F(StyleSheetLookup, TheDefaultNeedsNoFileButTakesOne)
{
    ASSERT_TRUE(load_style("", style));
    EXPECT_EQ(style.name, "default");
    EXPECT_EQ(style.blocks, default_style().blocks);

    dirs.own("default.qss", "(inherit default) (name Mine)");
    ASSERT_TRUE(load_style(style.name, style));
    EXPECT_EQ(style.display_name, "Mine");
}

TEST_F(StyleSheetLookup, TheUsersFilesHideInstalledOnes)
{
    dirs.install("paper.qss", "(name Installed)");
    dirs.own("paper.qss", "(page (image grain.png) (margin-image desk.png))");
    dirs.install("grain.png", "");
    const std::string grain = dirs.own("grain.png", "");
    const std::string desk = dirs.install("desk.png", "");

    ASSERT_TRUE(load_style("paper", style));
    EXPECT_EQ(style.display_name, "Default");
    EXPECT_EQ(style.image, grain);
    EXPECT_EQ(style.margin_image, desk);
    EXPECT_EQ(style_asset_path("absent.png"), "absent.png");
}

TEST_F(StyleSheetLookup, ParentsComeFirstInOrderAndSeeTheChildsDefines)
{
    dirs.install("first.qss", "(define ink #111) (page (color ink) (mark #111) (bookmark #111)) (oops)");
    dirs.install("second.qss", "(page (mark #222) (bookmark #222))");
    dirs.own("child.qss", "(page (bookmark #333)) (inherit first) (inherit \"second\") (define ink #444)");

    ASSERT_TRUE(load_style("child", style));
    EXPECT_THAT((std::array{style.mark.r, style.bookmark.r, style.color.r}), ElementsAre(0x22, 0x33, 0x44));
    EXPECT_THAT(style.warnings, ElementsAre("child: unknown form (oops …)"));
}

TEST_F(StyleSheetLookup, ABrokenChainLeavesTheBuiltInStyle)
{
    for (int link = 0; link < 9; ++link)
        dirs.install(fmt::format("s{}.qss", link), fmt::format("(name S) (inherit s{})", link + 1));
    dirs.install("s9.qss", "");
    dirs.install("ping.qss", "(inherit pong)");
    dirs.install("pong.qss", "(inherit ping)");
    dirs.install("orphan.qss", "(name S) (inherit gone)");

    const std::pair<std::string_view, std::string_view> cases[] = {
        {"s0", "inherit chain too deep at s9"},
        {"ping", "inherit chain too deep at pong"},
        {"orphan", "style sheet not found: gone"},
    };
    for (const auto& [name, reason] : cases) {
        ASSERT_TRUE(load_style("s1", style));
        EXPECT_FALSE(load_style(name, style, &error));
        EXPECT_EQ(error, reason);
        EXPECT_EQ(style.name + style.display_name, "defaultDefault");
    }
}

TEST_F(StyleSheetLookup, ALayerTakesOverOneGroupAlsoInTheVariants)
{
    dirs.install("base.qss", "(variant v (role note (border #111) (background #111) (indent 1)))");
    dirs.install(
        "dark.qss",
        "(page (background black)) (fonts (body X)) (oops) (variant v (role note (border #222) (indent 2)))");

    ASSERT_TRUE(load_style(StyleChoice{"base", "dark", "gone"}, style));
    EXPECT_EQ(style.background, Rgba(0, 0, 0));
    EXPECT_TRUE(style.fonts.body.empty());
    EXPECT_EQ(style.colors_sheet + style.fonts_sheet, "darkgone");
    EXPECT_THAT(style.warnings, ElementsAre("dark: unknown form (oops …)", "style sheet not found: gone"));

    ASSERT_TRUE(apply_style_variant(style, "v"));
    EXPECT_EQ(style.of(BlockRole::Note).border.r, 0x22);
    EXPECT_FALSE(style.of(BlockRole::Note).background.visible());
    EXPECT_EQ(style.of(BlockRole::Note).indent, Length{1});

    ASSERT_TRUE(load_style(StyleChoice{"dark", "dark"}, style));
    EXPECT_EQ(style.colors_sheet, "");
}

}  // namespace
}  // namespace quorvel

/*
 * Checks how font files are found and how a face is chosen for a family name and style. The scan
 * runs over a temporary directory of links and junk, the choice over hand-written lists of faces
 * whose paths serve as labels, and the last test over the staged fonts.
 */
#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>

#include "foundation/text.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"
#include "typeset/fonts/font_scan.h"

namespace quorvel {
namespace {

constexpr FaceStyle kBold{.bold = true};
constexpr FaceStyle kItalic{.italic = true};

TEST(FontScan, TakesReadableFontFilesAndStylesFromTheirNames)
{
    const test::TempDir dir;
    // All three links lead to the same font, so the styles expected below can come only from the
    // link names, while the family comes from the file.
    for (const char* name : {"Foo-B.TTF", "Foo_italic.otf", "Foo.txt"})
        std::filesystem::create_symlink(test::staged_data_dir() / "fonts/DejaVuSans.ttf", dir.path(name));
    std::filesystem::create_symlink(dir.path("nowhere"), dir.path("Dangling.ttf"));
    dir.write("Broken.ttf", "junk");

    // The missing directory, the text file name, the dangling link and the junk add no face and do
    // not stop the scan.
    const std::vector<ScannedFace> faces = scan_faces(std::vector{dir.path("missing"), dir.path()});
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].family, "DejaVu Sans");
    EXPECT_EQ(faces[0].style, kBold);
    EXPECT_EQ(faces[1].style, kItalic);
}

TEST(FontScan, PrefersNormalWidthAndWeightWhateverTheOrder)
{
    std::vector<ScannedFace> faces = {
        {{"light"}, "Sans", {}, 200},    {{"narrow"}, "Sans", {}, 400, 4},
        {{"book"}, "Sans", {}, 400},     {{"narrow bold"}, "Sans", kBold, 700, 4},
        {{"black"}, "Sans", kBold, 900}, {{"bold"}, "Sans", kBold, 700},
    };
    // Six turns put each face first once, so a choice that merely took the first match would fail.
    for (std::size_t turn = 0; turn < faces.size(); ++turn) {
        EXPECT_EQ(best_face(faces, "SANS", {}).path, "book");
        EXPECT_EQ(best_face(faces, "Sans", kBold).path, "bold");
        std::ranges::rotate(faces, faces.begin() + 1);
    }
}

TEST(FontScan, SettlesForAMissingTraitButNotForAContraryFace)
{
    const std::vector<ScannedFace> faces = {
        {{"oblique"}, "Plain", kItalic}, {{"upright"}, "Plain"}, {{"heavy"}, "Heavy", kBold}};
    // Neither Plain face is bold; the upright one lacks only that, while the oblique one adds a
    // slant nobody asked for.
    EXPECT_EQ(best_face(faces, "Plain", kBold).path, "upright");
    EXPECT_EQ(best_face(faces, "Heavy", {}).path, "heavy");
    EXPECT_TRUE(best_face(faces, "Heavy", kItalic).empty());
}

TEST(FontScan, GenericNamesFollowTheirOrderOfPreference)
{
    const std::vector<ScannedFace> faces = {{{"second"}, "DejaVu Sans Mono"}, {{"first"}, "Droid Sans Mono"}};
    EXPECT_EQ(best_face(faces, "monospace", {}).path, "first");
    // The generic name is matched by exact case, unlike the family name "SANS" above.
    EXPECT_TRUE(best_face(faces, "Monospace", {}).empty());
    EXPECT_TRUE(best_face(faces, "serif", {}).empty());
}

TEST(FontDiscovery, AnswersFromTheInstalledFonts)
{
    test::use_staged_fonts();
    // The answer has the installed spelling, which no name in the list uses.
    EXPECT_EQ(fontconfig_pick_family({"", "Sans-serif", "dejavu sans", "serif"}), "DejaVu Sans");
    EXPECT_THAT(ui_font_face(true).path, testing::EndsWith("/DejaVuSans-Bold.ttf"));
    EXPECT_EQ(fontconfig_family_from_file(ui_font_face(false).path), "DejaVu Sans");

    const std::vector<std::string>& families = fontconfig_list_families();
    EXPECT_EQ(families.front(), "serif");
    // The first three entries stand outside the alphabetical order, so the check starts at the
    // fourth.
    EXPECT_TRUE(std::is_sorted(families.begin() + 3, families.end(), less_ci));
    EXPECT_EQ(std::ranges::count(families, "DejaVu Sans"), 1);
}

}  // namespace
}  // namespace quorvel

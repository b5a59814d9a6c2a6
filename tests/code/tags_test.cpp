/*
 * Checks the way from a name at the caret to its definition. An identifier is cut out of a line, a
 * tags file is found by walking upwards, and its entries are parsed and matched with the source as
 * it is now. The TagLookup tests run these steps together through look_up_tag, with one cache for
 * each test.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "code/tag_file.h"
#include "code/tag_lookup.h"
#include "foundation/paths.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(TagFile, FindsTheIdentifierAtOrBeforeACharacter)
{
    EXPECT_EQ(identifier_at("é = grüß_1(x)", 6, "c"), "grüß_1");
    // The character at 1 is the bracket, so the name that ends just before it is taken.
    EXPECT_EQ(identifier_at("f(x)", 1, "c"), "f");
    EXPECT_EQ(identifier_at("a-b?", 99, "scheme"), "a-b?");
    EXPECT_EQ(identifier_at("a-b", 2, ""), "b");
    EXPECT_EQ(identifier_at("a + 1st", 2, "c"), "");
    // 1st begins with a digit and is therefore no identifier, even with the caret on its letters.
    EXPECT_EQ(identifier_at("a + 1st", 5, "c"), "");
}

TEST(TagFile, ReadsEveryFormOfAddress)
{
    // Addresses are a pattern, a line number, or a line followed by a backward search. The ^ and $
    // of the first entry make it match whole lines, while the escaped dollar in the third is a
    // literal one. The entry without an address is skipped, and fn does not match f.
    constexpr std::string_view kTags = "!_TAG_FILE_SORTED\t1\t//\n"
                                       "f\ta.c\t/^\tf(a \\/ b\\\\)$/;\"\tkind:function\tline:7\r\n"
                                       "f\tb.c\t12;\"\td\tfile:\n"
                                       "f\tc.c\t3;?^cut \\$?\n"
                                       "f\tno-address\n"
                                       "fn\td.c\t1\n";
    EXPECT_THAT(find_tags(kTags, "f"), ElementsAre(TagDef{"f", "a.c", "\tf(a / b\\)", true, 7, "function"},
                                                   TagDef{"f", "b.c", "", false, 12, "d"},
                                                   TagDef{"f", "c.c", "cut $", false, 3, ""}));
    EXPECT_THAT(find_tags(kTags, "!_TAG_FILE_SORTED"), IsEmpty());
}

TEST(TagFile, FollowsADefinitionThatHasMoved)
{
    constexpr std::string_view kSource = "int f;\nint f\r\nx\nint f\n";
    EXPECT_EQ(tag_line({.pattern = "int f"}, kSource), 1u);
    EXPECT_EQ(tag_line({.pattern = "int f", .whole_line = true, .line = 3}, kSource), 2u);
    EXPECT_EQ(tag_line({.pattern = "int f", .line = 4}, kSource), 4u);
    // Lines count from 1, so 0 can mean that the pattern was not found.
    EXPECT_EQ(tag_line({.pattern = "gone", .line = 4}, kSource), 0u);
}

TEST(TagFile, IsSoughtUpwardsWithinTheRepository)
{
    const test::TempDir dir;
    const std::string source = dir.write("repo/C#/a.cs", "");
    const std::string outer = dir.write(".tags", "");
    // The directory itself has a # in its name, so a fragment cannot simply be cut at the first
    // one.
    for (const std::string& place : {source, source + "#//a/b", file_url(source) + "#line:1"})
        EXPECT_EQ(find_tags_file(place), outer) << place;

    // The repository's root now ends the search, and the tags file above it is no longer reached.
    dir.make_dir("repo/.git");
    EXPECT_EQ(find_tags_file(source), "");
    const std::string inner = dir.write("repo/tags", "");
    EXPECT_EQ(find_tags_file(source), inner);
}

class TagLookup : public testing::Test {
protected:
    TagLookup() { dir.make_dir(".git"); }

    TagAnswer ask(std::string_view name, std::uint32_t line = 1)
    {
        return look_up_tag(cache, {.name = name, .file = source, .line = line, .hint = "or so"});
    }

    test::TempDir dir;
    // The initialiser writes into dir, so dir must be declared before it.
    const std::string source = dir.write("C#/a.c", "use\nint f\nint f()\n");
    TagsCache cache;
};

TEST_F(TagLookup, PrefersTheSameFileAndThenVisitsEveryDefinition)
{
    dir.write("tags",
              "f\tb.c\t9\nf\tC#/a.c\t/^int f$/\nf\tC#/a.c\t2\nf\tC#/a.c\t/^gone/\nf\tC#/../C#/a.c\t3\n");
    EXPECT_EQ(ask("f").message, "f: a.c:2 (2 of 3, F12 again for the next)");
    // The # of the directory is escaped as %23, since a bare one would begin the fragment.
    EXPECT_EQ(ask("f", 2).address, file_url(dir.path()) + "/C%23/a.c#line:3");
    EXPECT_EQ(ask("f", 3).message, "f: b.c:9 (1 of 3, F12 again for the next)");
}

TEST_F(TagLookup, SaysWhyThereIsNowhereToGo)
{
    EXPECT_EQ(look_up_tag(cache, {"f", "https://x/a.c"}).message,
              "Go to Definition works in local source files");
    EXPECT_EQ(ask("").message, "No name at the caret");
    EXPECT_EQ(ask("f").message,
              "No tags file for " + dir.path("C#") + " (run `ctags -R` in the project; or so)");

    dir.write("tags", "old\tC#/a.c\t/^gone/\nuse\tC#/a.c\t1\n");
    EXPECT_EQ(ask("f").message, "No definition of f in the tags file");
    EXPECT_EQ(ask("old").message, "Definition of old not found (tags file out of date?)");
    EXPECT_FALSE(ask("old").found);

    // The caret is already on the definition, so it counts as found but has no address to go to.
    const TagAnswer here = ask("use");
    EXPECT_TRUE(here.found);
    EXPECT_EQ(here.address, "");
    EXPECT_EQ(here.message, "This is the definition of use");
}

TEST_F(TagLookup, NeverReadsADevice)
{
    // Reading /dev/zero would never end, so the line must come from the tag's own field without a
    // search for the pattern.
    dir.write("tags", "f\t/dev/zero\t/^int f/;\"\tline:5\n");
    EXPECT_EQ(ask("f").message, "f: zero:5");
}

TEST_F(TagLookup, ReadsTheTagsAgainOnlyWhenTheyChange)
{
    const std::string tags = dir.write("tags", "f\tb.c\t1\n");
    const auto written = std::filesystem::last_write_time(tags);
    ask("f");
    dir.write("tags", "f\tb.c\t2\n");
    // With the old time put back and the length unchanged, the cache sees no difference and still
    // answers from the first version.
    std::filesystem::last_write_time(tags, written);
    EXPECT_EQ(ask("f").message, "f: b.c:1");
    std::filesystem::last_write_time(tags, written + std::chrono::seconds(1));
    EXPECT_EQ(ask("f").message, "f: b.c:2");
}

}  // namespace
}  // namespace quorvel

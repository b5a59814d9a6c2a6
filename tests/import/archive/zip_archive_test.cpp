/*
 * Tests of the reader that opens zip bytes and unpacks entries by name. Each builds its archive in
 * memory, giving for an entry the content it should have and, where needed, ready packed bytes and
 * a declared size that may disagree with it. Whole entries are read under limits on a single entry
 * and on the archive's total, while text is read under a budget that the test sets on the archive
 * after opening it. The archive keeps count between reads, so the order of reads within a test
 * matters.
 */
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "import/archive/zip_archive.h"
#include "support/work_growth.h"
#include "support/zip_fixture.h"

namespace quorvel {
namespace {

using test::deflated_repeats;
using test::deflated_zeros;
using test::repeated_text;
using test::zip_of;

// One entry is stored as it is; the other comes with packed bytes, and its content is what they
// must unpack to. The NULs in it also show that the content is handled by its length and not as a
// C string.
TEST(ZipArchive, ReadsStoredAndDeflatedFiles)
{
    std::string error;
    std::optional<ZipArchive> archive = open_zip(
        zip_of({{"a.txt", "alpha"}, {"dir/zeros", std::string(1000, '\0'), deflated_zeros(1000)}}), &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(archive->entries.size(), 2u);
    EXPECT_EQ(read_zip_entry(*archive, "a.txt", &error), "alpha");
    EXPECT_EQ(read_zip_entry(*archive, "dir/zeros", &error), std::string(1000, '\0'));
    // A missing name is an ordinary failure with a message, and the archive stays usable after it.
    EXPECT_FALSE(read_zip_entry(*archive, "b.txt", &error));
    EXPECT_EQ(error, "missing from the archive: b.txt");
}

// Names are looked up by halving, whatever order the archive keeps them in; of two files of one name, the
// first in the archive is the one found, as a reader that reads the directory in order finds it.
TEST(ZipArchive, FindsEachNameExactlyAndTheFirstOfTwoAlike)
{
    // The names share beginnings, as "a", "ab" and "a/b" do, differ in case alone, or are empty.
    // Two entries are called "a", with "3" before "5", so an answer of "5" would mean that sorting
    // had lost the archive's order.
    std::optional<ZipArchive> archive = open_zip(
        zip_of({{"b", "1"}, {"a/b", "2"}, {"a", "3"}, {"ab", "4"}, {"a", "5"}, {"", "6"}, {"A", "7"}}),
        nullptr);
    ASSERT_TRUE(archive);
    std::string error;
    for (const auto& [name, content] : {std::pair{"b", "1"}, std::pair{"a/b", "2"}, std::pair{"a", "3"},
                                        std::pair{"ab", "4"}, std::pair{"", "6"}, std::pair{"A", "7"}})
        EXPECT_EQ(read_zip_entry(*archive, name, &error), content) << name;
    // Near misses: each would sort beside a real name, where a lookup that compares just a prefix
    // or ignores case would accept it.
    for (const std::string_view missing : {"a/", "B", "aa", "b/", "a/b/c"})
        EXPECT_FALSE(find_zip_entry(*archive, missing)) << missing;
}

// More files than the end record's count can hold are counted in the larger record before it.
TEST(ZipArchive, ReadsADirectoryOfMoreFilesThanTheShortCountHolds)
{
    // The short count has 16 bits and ends at 65535. Of 70000 files it could hold the remainder,
    // 70000 - 65536 = 4464, so a reader that trusted it would miss the last file read below.
    constexpr std::size_t kFiles = 70'000;
    std::vector<test::ZipFile> files;
    for (std::size_t i = 0; i < kFiles; ++i)
        files.push_back({"f" + std::to_string(i), std::to_string(i)});
    std::optional<ZipArchive> archive = open_zip(zip_of(files), nullptr);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entries.size(), kFiles);
    std::string error;
    EXPECT_EQ(read_zip_entry(*archive, "f69999", &error), "69999");
}

TEST(ZipArchive, ReadsRepeatsAtAnyDistance)
{
    // Deflate writes a repeat as a distance back and a length. At distance 1 the copy overlaps
    // what it is still writing, so it has to go byte by byte; 32768 is the farthest back the
    // format can point.
    for (const std::size_t period : {1u, 3u, 1000u, 32768u}) {
        const std::string unit = repeated_text("<p>é and the tide</p>", period);
        const std::string content = "<h>" + repeated_text(unit, 200'000) + "</h>";
        std::optional<ZipArchive> archive =
            open_zip(zip_of({{"r", content, deflated_repeats("<h>", unit, 200'000, "</h>")}}), nullptr);
        ASSERT_TRUE(archive);
        std::string error;
        EXPECT_EQ(read_zip_entry(*archive, "r", &error), content) << period << " " << error;
    }
}

TEST(ZipArchive, GivesTextUpToItsBudgetAndThenNone)
{
    // Declares 900 bytes but holds packed data for 1000 zeros, so unpacking it would fail. It
    // shows whether an entry is touched at all once the budget is spent.
    test::ZipFile unreadable{"unreadable", "x", deflated_zeros(1000), 900};
    std::optional<ZipArchive> archive = open_zip(
        zip_of({{"a", "<p>one</p><p>two</p>"}, {"b", "<p>three</p>"}, unreadable, {"c", "plain café"}}),
        nullptr);
    ASSERT_TRUE(archive);
    std::string error;
    // Entry "a" has 20 bytes. Its first 15 end in "<p>tw", so the text is cut back to the end of
    // that tag and 13 bytes are given. The 2 bytes of budget left over are not passed on to the
    // next entry.
    archive->text_budget = 15;
    EXPECT_EQ(read_zip_text(*archive, "a", &error), "<p>one</p><p>");
    // What comes after a cut is not unpacked: a damaged entry reads as empty.
    EXPECT_EQ(read_zip_text(*archive, "b", &error), "");
    EXPECT_EQ(read_zip_text(*archive, "unreadable", &error), "");
    // A spent budget does not hide a missing entry: this still fails, where the entries that exist
    // read as empty.
    EXPECT_FALSE(read_zip_text(*archive, "missing", &error));
    EXPECT_EQ(archive->text_given, 13u);
    // 7 bytes are the rest of "a", 12 the whole of "b", and 900 the size that the unread entry
    // declares, since it was never unpacked to be measured.
    EXPECT_EQ(archive->text_left_out, 7u + 12u + 900u);

    // Text without tags is cut between characters.
    archive->text_budget = 9;
    EXPECT_EQ(read_zip_text(*archive, "c", &error), "plain caf");
    // "plain caf" takes 9 bytes and the é two more. Ten bytes would hold half of the é, so it is
    // dropped and the result is the same as for nine; with eleven the text fits whole and uses the
    // budget up.
    archive->text_budget = 10;
    EXPECT_EQ(read_zip_text(*archive, "c", &error), "plain caf");
    archive->text_budget = 11;
    EXPECT_EQ(read_zip_text(*archive, "c", &error), "plain café");
    EXPECT_EQ(archive->text_budget, 0u);
}

// Whatever the entry holds where its budget ends, it gives as much of its text as the budget holds, cut where
// the text is whole: after a tag where one ends late enough, else between characters and outside any tag or
// reference, and its counts add up to the entry.
TEST(ZipArchive, GivesMostOfItsBudgetWhereverTheTextIsCut)
{
    const std::string long_words = repeated_text("the tide comes in ", 18 * 200);
    // Characters of two, four and two bytes, so that a cut at a random byte often falls inside
    // one.
    const std::string accents = repeated_text("é😀ß", 600);
    std::string small_paragraphs;
    for (int i = 0; i < 300; ++i)
        small_paragraphs += "<p>line " + std::to_string(i) + "</p>";
    // In order: a long paragraph, wide characters, many short paragraphs, a huge tag after much
    // text, a huge tag after little text, and many references. The fifth is the one case where
    // half the budget cannot be reached.
    const std::vector<std::string> entries = {
        "<p>" + long_words + "</p>",
        "<html><body><p class=\"a\">" + accents + "</p></body></html>",
        small_paragraphs,
        "<p>" + long_words + "<img src=\"" + std::string(3000, 'q') + "\"> and on</p>",
        "<p>few words<img src=\"" + std::string(3000, 'q') + "\"> and on</p>",
        "<p>" + repeated_text("fish &amp; chips &#233; ", 24 * 10) + "</p>",
    };
    // The seed is fixed, so a failure comes again on the next run, and the trace below names its
    // entry and budget.
    std::mt19937 random(1234);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string& entry = entries[e];
        for (int trial = 0; trial < 200; ++trial) {
            // The upper end is one byte less than the entry, so something is cut in every trial.
            const std::size_t budget =
                std::uniform_int_distribution<std::size_t>(40, entry.size() - 1)(random);
            std::optional<ZipArchive> archive = open_zip(zip_of({{"t", entry}}), nullptr);
            ASSERT_TRUE(archive);
            archive->text_budget = budget;
            std::string error;
            const std::optional<std::string> text = read_zip_text(*archive, "t", &error);
            ASSERT_TRUE(text) << error;
            SCOPED_TRACE(testing::Message() << "entry " << e << ", budget " << budget);
            EXPECT_TRUE(entry.starts_with(*text));
            EXPECT_TRUE(is_valid_utf8(*text));
            EXPECT_LE(text->size(), budget);
            const std::size_t last_tag_start = text->rfind('<');
            // If the last "<" has a ">" after it, no tag was left open; the check on "&" and ";"
            // does the same for references.
            EXPECT_TRUE(last_tag_start == std::string::npos ||
                        text->find('>', last_tag_start) != std::string::npos)
                << "a tag cut in two: "
                << text->substr(text->size() - std::min<std::size_t>(text->size(), 40));
            const std::size_t last_ampersand = text->rfind('&');
            EXPECT_TRUE(last_ampersand == std::string::npos ||
                        text->find(';', last_ampersand) != std::string::npos)
                << "a reference cut in two";
            // A tag longer than the text before it holds no text to give.
            if (e == 4 && budget < entry.find(">", 3))
                EXPECT_EQ(*text, "<p>few words");
            else
                EXPECT_GE(text->size(), budget / 2);
            // What was given and what was left out must add up to the entry, because the notice to
            // the reader is made from these counts.
            EXPECT_EQ(archive->text_given, text->size());
            EXPECT_EQ(archive->text_given + archive->text_left_out, entry.size());
        }
    }
}

TEST(ZipArchive, RefusesWhatIsNoArchive)
{
    // With one five-letter name and five bytes of content, the first 40 bytes are the header of
    // 30, the name and the content. The file is whole in them but the directory is gone. Taking 3
    // bytes off the end breaks the end record alone.
    const std::string whole = zip_of({{"a.txt", "alpha"}});
    for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 not really"), whole.substr(0, 40),
                                     whole.substr(0, whole.size() - 3)}) {
        std::string error;
        EXPECT_FALSE(open_zip(bytes, &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ZipArchive, RefusesDamagedFiles)
{
    std::string archive_bytes = zip_of({{"a.txt", "alpha"}});
    archive_bytes[30 + 5] = 'A';  // The first byte of the content, after the local header and name.
    std::string error;
    std::optional<ZipArchive> archive = open_zip(archive_bytes, &error);
    // Opening succeeds, because the directory is intact and the content is not looked at yet. The
    // damage shows when the entry is read.
    ASSERT_TRUE(archive);
    EXPECT_FALSE(read_zip_entry(*archive, "a.txt", &error));
    EXPECT_EQ(error, "damaged file in the archive: a.txt");
}

TEST(ZipArchive, StopsABombPromptly)
{
    // A small declared size is all that is unpacked, and a large one is refused unread.
    constexpr std::size_t kHonest = 8 * kMebibyte;
    // The liar declares 1 byte over packed data for 200 million zeros. The honest entry unpacks to
    // 8 MiB and is the measure of time: unpacking the liar in full would be over twenty times that
    // work.
    std::optional<ZipArchive> archive = open_zip(
        zip_of({{"liar", "x", deflated_zeros(200'000'000), 1},
                {"honest", std::string(kHonest, '\0'), deflated_zeros(kHonest)},
                {"too large", "", deflated_zeros(1000), static_cast<std::uint32_t>(kMaxZipEntrySize + 1)}}),
        nullptr);
    ASSERT_TRUE(archive);
    std::string error;
    const double unpacking =
        test::processor_seconds([&] { EXPECT_TRUE(read_zip_entry(*archive, "honest", &error)); });
    const double refusing =
        test::processor_seconds([&] { EXPECT_FALSE(read_zip_entry(*archive, "liar", &error)); }, 3);
    // Comparing two times taken in the same run, and not one with a fixed limit, keeps the check
    // from depending on how fast the machine is.
    EXPECT_LT(refusing, unpacking) << "what the liar hides is unpacked";
    // It declares one byte more than an entry may have, though its packed data is small, so the
    // declared size alone gets it refused.
    EXPECT_FALSE(read_zip_entry(*archive, "too large", &error));
    EXPECT_EQ(error, "file in the archive too large: too large");
}

TEST(ZipArchive, KeepsWithinItsBudget)
{
    const std::string big(kMaxZipEntrySize, '\0');
    const std::string packed = deflated_zeros(big.size());
    std::vector<test::ZipFile> files;
    // Adds files of the largest allowed size until their sum first passes the total. If the total
    // held exactly four, i would run from 0 to 4 and make five files: four that fit and one that
    // does not.
    for (std::size_t i = 0; i * kMaxZipEntrySize <= kMaxZipUnpackedTotal; ++i)
        files.push_back({std::to_string(i), big, packed});
    std::optional<ZipArchive> archive = open_zip(zip_of(files), nullptr);
    ASSERT_TRUE(archive);
    std::string error;
    // Each successful read adds to the archive's running total, so all but the last must be read
    // first for the last to be refused. Opening checks nothing of this.
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        EXPECT_TRUE(read_zip_entry(*archive, files[i].name, &error)) << error;
    EXPECT_FALSE(read_zip_entry(*archive, files.back().name, &error));
    EXPECT_EQ(error, "archive unpacks to too much: " + files.back().name);
}

TEST(ZipArchive, ResolvesPathsWithinTheArchive)
{
    // A reference starts from the folder of the file it is in: "OEBPS/text/ch1.xhtml" gives
    // OEBPS/text, ".." goes up to OEBPS, and the rest makes OEBPS/img/a.png. A leading slash
    // starts from the archive's root, and a backslash counts as a slash. There is no path when the
    // reference climbs above the root, or stops at the root itself and so names no file.
    const struct {
        std::string_view from, reference;
        std::optional<std::string> path;
    } cases[] = {
        {"OEBPS/text/ch1.xhtml", "../img/a.png", "OEBPS/img/a.png"},
        {"OEBPS/ch1.xhtml", "./b.xhtml", "OEBPS/b.xhtml"},
        {"content.xml", "Pictures\\p.png", "Pictures/p.png"},
        {"a/b.xhtml", "/c.css", "c.css"},
        {"b.xhtml", "../x", std::nullopt},
        {"a/b.xhtml", "../../x", std::nullopt},
        {"a/b.xhtml", "..", std::nullopt},
    };
    for (const auto& [from, reference, path] : cases)
        EXPECT_EQ(zip_relative_path(from, reference), path) << from << " " << reference;
}

}  // namespace
}  // namespace quorvel

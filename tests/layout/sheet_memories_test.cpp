/*
 * Checks the remembered view settings and page of each sheet address: their text form, the bounded
 * list, and the store that writes them to a file. The store tests pass the time in by hand, so the
 * waits before a write are exact, and read the file itself to tell what was written from what a
 * store merely holds.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "layout/sheet_memories.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

std::vector<std::string> addresses(const SheetMemories& memories)
{
    std::vector<std::string> all;
    for (const RememberedSheet& sheet : memories)
        all.push_back(sheet.address);
    return all;
}

std::vector<std::string> stored_addresses()
{
    return addresses(parse_sheet_memories(read_file(pages_conf_path()).bytes));
}

TEST(SheetMemories, SurviveTheirFile)
{
    // The space in the address survives because a tab, not a space, parts it from the fields.
    const SheetMemories memories{
        {"a b.pdf", {{SheetMode::Spread, SheetFit::Zoom, 1.5, true, false, 200}, 12}}};
    const std::string text = format_sheet_memories(memories);
    EXPECT_THAT(text, testing::EndsWith("<TAB>address\nspread zoom 1.5 1 0 200 12\ta b.pdf\n"));
    EXPECT_EQ(parse_sheet_memories(text), memories);
}

TEST(SheetMemories, ReadingClampsNumbersAndSkipsMalformedLines)
{
    // Numbers out of range are clamped, 100 to 16, 10 to 60 and the negative page to 0, while the
    // extra word and the carriage return are dropped.
    EXPECT_EQ(parse_sheet_memories(" grid  page 100 0 1 10 -2147483648 extra\ta\r"),
              (SheetMemories{{"a", {{SheetMode::Grid, SheetFit::Page, 16, false, true, 60}, 0}}}));

    for (std::string_view line :
         {"grid page 1 0 0 200\ta", "Grid page 1 0 0 200 1\ta", "grid page inf 0 0 200 1\ta",
          "grid page 1e60 0 0 200 1\ta", "grid page 1 01 0 200 1\ta", "grid page 1 0 0 200 2147483648\ta",
          "grid page 1 0 0 200 12a\ta", "grid page 1 0 0 200 1\t", "grid page 1 0 0 200 1 a",
          "grid page 1 0 0 200 1\ta\tb", "#grid page 1 0 0 200 1\ta"})
        EXPECT_THAT(addresses(parse_sheet_memories(concat({line, "\ngrid page 1 0 0 200 1\tgood"}))),
                    ElementsAre("good"))
            << line;
}

// With room for two, the second "a" moves behind "b", so "c" pushes out "b"; the address with a
// line break is not kept.
TEST(SheetMemories, TheNewestAreKeptEachOnce)
{
    SheetMemories memories;
    int page = 0;
    for (const char* address : {"a", "b", "a", "c", "two\nlines"})
        remember_sheet(memories, address, {.page = ++page}, 2);
    EXPECT_THAT(addresses(memories), ElementsAre("a", "c"));
    EXPECT_EQ(find_sheet_memory(memories, "a")->page, 3);
}

TEST(SheetMemoryStore, MergesWithAnotherInstanceAfterAQuietTime)
{
    const test::ScopedUserDirs dirs;
    SheetMemoryStore ours;
    SheetMemoryStore theirs;
    ours.remember("ours", {}, 1000);
    theirs.remember("theirs", {}, 1000);
    theirs.flush(1000);

    // The quiet time is 2000, counted from 1000, and the write keeps what the other store put in
    // the file.
    ours.flush_when_quiet(2999);
    EXPECT_THAT(stored_addresses(), ElementsAre("theirs"));
    ours.flush_when_quiet(3000);
    EXPECT_THAT(stored_addresses(), ElementsAre("theirs", "ours"));
    EXPECT_TRUE(SheetMemoryStore().find("ours"));
}

TEST(SheetMemoryStore, AFailedWriteIsTriedAgainAndNoSaveWritesNothing)
{
    const test::ScopedUserDirs dirs;
    // A directory where the file belongs makes the first write fail.
    const std::string obstacle = dirs.make_dir("state/pages.conf");
    SheetMemoryStore store;
    store.remember("early", {}, 0);
    store.flush_when_quiet(2000);

    std::filesystem::remove(obstacle);
    // The obstacle is gone, but the wait runs anew from the failed try at 2000, so nothing is
    // written before 4000.
    store.flush_when_quiet(3999);
    EXPECT_THAT(stored_addresses(), ElementsAre());
    store.flush_when_quiet(4000);
    EXPECT_THAT(stored_addresses(), ElementsAre("early"));

    set_no_save(true);
    store.remember("secret", {}, 5000);
    store.flush(5000);
    EXPECT_THAT(stored_addresses(), ElementsAre("early"));
    EXPECT_TRUE(store.find("secret"));
}

}  // namespace
}  // namespace quorvel

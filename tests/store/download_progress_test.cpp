/*
 * Follows downloads from pending to finished, through the list held in memory and the history in
 * state/downloads.conf. Tidying trims the list and also writes the history, which is why the tests
 * can load it straight afterwards. Loading keeps only entries that can be parsed and whose file
 * still exists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/download_history_file.h"
#include "store/download_progress.h"
#include "store/store_fixture.h"

namespace quorvel {
namespace {

using enum DownloadState;

class Downloads : public StoreFixture {
protected:
    // Creates an empty file at the path, because history entries without a file are not loaded.
    // The reference stays valid as the list grows, since the list holds shared pointers.
    DownloadProgress& add(DownloadState state, const std::string& name = "file")
    {
        DownloadProgress& download = *list.emplace_back(std::make_shared<DownloadProgress>());
        download.state = state;
        download.path = dirs.write(name, "");
        return download;
    }

    DownloadList list;
};

TEST_F(Downloads, AnOrdinaryPageComesAndGoesUnnoticed)
{
    // A download settled while pending is never announced and is gone after tidying. A running one
    // is announced exactly once.
    settle_pending_download(add(Pending));
    EXPECT_FALSE(notice_downloads(list));
    settle_pending_download(add(Running));
    EXPECT_TRUE(notice_downloads(list));
    EXPECT_FALSE(notice_downloads(list));
    tidy_downloads(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->state, Running);
}

TEST_F(Downloads, AFinishedOneComesBackInTheNextRun)
{
    // The blank, quote and backslash in the name must survive the quoting in the history.
    DownloadProgress& finished = add(Finished, R"(a "b\.pdf)");
    finished.address = "https://example.org/a";
    finished.received = 42;
    add(Failed);
    // History entries are one to a line, so a path with a line break is left out, as is the failed
    // download.
    add(Finished, "line\nbreak");
    tidy_downloads(list);

    const DownloadList loaded = load_download_history();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->path, finished.path);
    EXPECT_EQ(loaded[0]->address, finished.address);
    EXPECT_EQ(loaded[0]->file_name, R"(a "b\.pdf)");
    // Only the received count was set; it comes back as the total as well.
    EXPECT_EQ(loaded[0]->total, 42);
    EXPECT_TRUE(loaded[0]->saved);
    EXPECT_FALSE(notice_downloads(loaded));
}

TEST_F(Downloads, TheListAndTheHistoryKeepTheNewest)
{
    add(Running);
    for (std::uint64_t number = 1; number <= 200; ++number)
        add(Finished).received = number;
    // 201 entries are cut to 200. The running one stays although it is the oldest, so finished
    // number 1 goes and number 2 follows. The history holds half as many: 101 to 200.
    tidy_downloads(list);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list[0]->state, Running);
    EXPECT_EQ(list[1]->received, 2u);

    const DownloadList loaded = load_download_history();
    ASSERT_EQ(loaded.size(), 100u);
    EXPECT_EQ(loaded.front()->received, 101u);
    EXPECT_EQ(loaded.back()->received, 200u);
}

TEST_F(Downloads, TheHistorySkipsBadLinesAndIsIgnoredWithSavingOff)
{
    const std::string file = dirs.write("file", "");
    // The first four lines lack a size, have a size that is no number, name a missing file and
    // leave a quote open. The last is accepted despite its extra field.
    const std::string text = file + " a\n" + file + " a x\n/gone a 1\n\"" + file + "\n" + file + " a 7 rest";
    dirs.write("state/downloads.conf", text);
    ASSERT_EQ(load_download_history().size(), 1u);
    EXPECT_EQ(load_download_history()[0]->received, 7u);

    set_no_save(true);
    EXPECT_TRUE(load_download_history().empty());
    EXPECT_TRUE(save_download_history({}));
    EXPECT_EQ(dirs.read("state/downloads.conf"), text);
}

}  // namespace
}  // namespace quorvel

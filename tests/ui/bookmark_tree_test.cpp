/*
 * Checks the rows, counts and filter results of the bookmark tree against slow, plain walks over
 * the whole lists, which serve as the expected answers. The first test builds random trees,
 * indexes them and compares rows and counts; the others compare filters run from scratch, narrowed
 * letter by letter or carried on in slices, with and without an index. Random data comes from
 * fixed seeds, so a failing round or step comes back on the next run. Rows name folders and
 * bookmarks by their place in the lists, so rows and lists must be kept together.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "store/bookmark_folders.h"
#include "ui/panels/bookmark_tree.h"

namespace quorvel::chrome {
namespace {

using Kind = BookmarkRow::Kind;

/// The tree as a walk over the whole lists draws it, level by level.
void walk_level(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& folders,
                const std::unordered_set<std::string>& open, const std::string& hidden,
                const std::string& parent, int depth, std::vector<BookmarkRow>& rows)
{
    // Folders come before the bookmarks of the same level, each group in the order of its list,
    // and a row's index points into the list that its kind names.
    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        // A folder whose parent is missing from the list is never reached, as the walk goes down
        // only from folders that it finds here.
        if (bookmark_folder_parent(folders[folder]) != parent)
            continue;
        rows.push_back({Kind::Folder, folder, depth});
        // The hidden folder keeps its own row, but nothing under it is drawn, even when it is
        // open.
        if (folders[folder] != hidden && open.contains(folders[folder]))
            walk_level(bookmarks, folders, open, hidden, folders[folder], depth + 1, rows);
    }
    for (std::size_t bookmark = 0; bookmark < bookmarks.size(); ++bookmark) {
        if (bookmarks[bookmark].folder == parent)
            rows.push_back({Kind::Bookmark, bookmark, depth});
    }
}

// Joins zero to three names with slashes: two levels may give "b/Shelf", and none gives the empty
// path of the top level. With only four names to pick from, paths can repeat or lie within one
// another, so folders come to share bookmarks and have children.
std::string random_folder(std::mt19937& random)
{
    static constexpr const char* kNames[] = {"a", "b", "c", "Shelf"};
    std::string path;
    for (int level = static_cast<int>(random() % 4); level > 0; --level)
        path += (path.empty() ? "" : "/") + std::string(kNames[random() % std::size(kNames)]);
    return path;
}

TEST(BookmarkTree, RowsAndCountsMatchAWalkOverTheWholeLists)
{
    std::mt19937 random(23);
    for (int round = 0; round < 200; ++round) {
        std::vector<Bookmark> bookmarks(random() % 30);
        for (std::size_t index = 0; index < bookmarks.size(); ++index)
            bookmarks[index] = {.address = "a" + std::to_string(index), .folder = random_folder(random)};
        std::vector<std::string> extra(random() % 5);
        std::ranges::generate(extra, [&] { return random_folder(random); });
        std::vector<std::string> folders = bookmark_folder_list(bookmarks, extra);
        // A folder that lost its parent from the list is not shown, nor are the bookmarks in it.
        if (!folders.empty() && random() % 3 == 0)
            folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(random() % folders.size()));
        std::unordered_set<std::string> open;
        for (const std::string& folder : folders)
            if (random() % 2 == 0)
                open.insert(folder);
        // The check for an empty list has to come first, as a remainder by a size of zero is
        // undefined. Otherwise about half of the rounds hide a folder.
        const std::string hidden = folders.empty() || random() % 2 ? "" : folders[random() % folders.size()];

        // Built after the erasure above, so that the index and the walk see the same list.
        const BookmarkTreeIndex index = index_bookmark_tree(bookmarks, folders);
        std::vector<BookmarkRow> walked;
        walk_level(bookmarks, folders, open, hidden, "", 0, walked);
        ASSERT_EQ(bookmark_tree_rows(index, folders, open, hidden), walked) << "round " << round;
        // Each listed folder's count is checked, also where its row is not drawn, since the index
        // is built without knowing what is open or hidden.
        for (std::size_t folder = 0; folder < folders.size(); ++folder)
            ASSERT_EQ(index.counts[folder], std::ranges::count_if(bookmarks,
                                                                  [&](const Bookmark& bookmark) {
                                                                      return bookmark_folder_within(
                                                                          bookmark.folder, folders[folder]);
                                                                  }))
                << folders[folder];
    }
}

TEST(BookmarkTree, AFilterListsTheBookmarksThatHoldItInAnyField)
{
    const std::vector<Bookmark> bookmarks = {{.address = "https://one.example", .title = "First"},
                                             {.address = "b", .quote = "a Quiet passage"},
                                             {.address = "c", .folder = "Reading/quiet"},
                                             {.address = "d", .title = "Other"}};
    std::vector<std::size_t> shown;
    for (const BookmarkRow& row : bookmark_filter_rows(bookmarks, "QUIET"))
        shown.push_back(row.index);
    // The second entry holds the word in its quote and the third in its folder's path, both in
    // another case than the filter's; the rows keep the list's order.
    EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(bookmark_filter_rows(bookmarks, "nowhere").empty());
}

// Typed letter by letter, each filter asks only the rows of the one before, and lists what a filter over the
// whole list lists, also where neighbours share their folder and only some of them match elsewhere.
TEST(BookmarkTree, AFilterTypedLetterByLetterListsWhatTheWholeListHolds)
{
    std::vector<Bookmark> bookmarks;
    std::uint32_t seed = 87;
    // "Cellar" is not listed, so its bookmarks are asked about their path one by one.
    const char* const folders[] = {"Shelf A/Row b", "Shelf a/Row B/Box", "Attic", "", "Cellar"};
    // Two of these shelves differ only in case: they are separate folders, yet a filter, which
    // ignores case, has to find the bookmarks of both.
    const std::vector<std::string> listed = {"Attic",   "Shelf A",       "Shelf A/Row b",
                                             "Shelf a", "Shelf a/Row B", "Shelf a/Row B/Box"};
    for (int index = 0; index < 400; ++index) {
        // The unsigned product wraps at 32 bits, which is well defined, so each run draws the same
        // bookmarks.
        seed = seed * 1664525u + 1013904223u;
        // Each run of seven neighbours is split between two folders by one drawn bit. For index
        // 30, 30 / 7 is 4, so the bit picks folders[4], "Cellar", or (4 + 1) % 5 = 0, "Shelf A/Row
        // b".
        bookmarks.push_back({.address = "https://example.org/" + std::to_string(seed % 97),
                             .title = (seed >> 8) % 3 == 0 ? "Row of boxes" : "",
                             .quote = (seed >> 12) % 5 == 0 ? "shelves" : "",
                             .folder = folders[(index / 7 + (seed >> 20) % 2) % 5]});
    }
    // One index reads the folded fields, the other the bookmarks.
    BookmarkTreeIndex tree = index_bookmark_tree(bookmarks, listed);
    // The copy must be taken before the folding below, or both indexes would hold folded fields
    // and the search without them would go unchecked.
    const BookmarkTreeIndex unfolded = tree;
    fold_bookmark_fields(tree, bookmarks);
    // "zz" matches nothing from its first letter on, so narrowing an empty answer is tried too.
    for (const std::string_view typed :
         {"shelf a/row b", "row of", "example.org/4", "attic", "cellar", "zz"}) {
        std::vector<BookmarkRow> rows = bookmark_filter_rows(bookmarks, typed.substr(0, 1));
        std::vector<BookmarkRow> indexed =
            bookmark_filter_rows(bookmarks, typed.substr(0, 1), nullptr, &tree);
        for (std::size_t length = 2; length <= typed.size(); ++length) {
            const std::string_view filter = typed.substr(0, length);
            // The old rows are read as the previous answer and then replaced, so at each length
            // they come from the filter one letter shorter.
            rows = bookmark_filter_rows(bookmarks, filter, &rows);
            indexed = bookmark_filter_rows(bookmarks, filter, &indexed, &tree);
            std::vector<BookmarkRow> holding;
            for (std::size_t index = 0; index < bookmarks.size(); ++index) {
                const Bookmark& bookmark = bookmarks[index];
                if (contains_ci(bookmark.address, filter) || contains_ci(bookmark.title, filter) ||
                    contains_ci(bookmark.quote, filter) || contains_ci(bookmark.folder, filter))
                    holding.push_back({BookmarkRow::Kind::Bookmark, index, 0});
            }
            EXPECT_EQ(rows, holding) << filter;
            EXPECT_EQ(indexed, holding) << filter;
            EXPECT_EQ(bookmark_filter_rows(bookmarks, filter), holding) << filter;
            EXPECT_EQ(bookmark_filter_rows(bookmarks, filter, nullptr, &tree), holding) << filter;
            // Narrowing an answer by its own filter must leave it whole, here with the index that
            // has no folded fields.
            EXPECT_EQ(bookmark_filter_rows(bookmarks, filter, &holding, &unfolded), holding) << filter;
        }
    }
}

// A filter's search carried on in slices of any size, and narrowed or started again by each letter typed or
// erased between them, has found at every moment the first rows of what a filter over the whole list lists,
// and once it is done, all of them.
TEST(BookmarkTree, AFilterSearchedASliceAtATimeFindsTheFirstRowsOfTheWholeListsRows)
{
    std::mt19937 random(87);
    const char* const folders[] = {"Shelf A/Row b", "Shelf a/Row B/Box", "Attic", "", "Cellar"};
    const std::vector<std::string> listed = {"Attic",   "Shelf A",       "Shelf A/Row b",
                                             "Shelf a", "Shelf a/Row B", "Shelf a/Row B/Box"};
    std::vector<Bookmark> bookmarks;
    for (int index = 0; index < 600; ++index) {
        const std::uint32_t draw = random();
        bookmarks.push_back({.address = "https://example.org/" + std::to_string(draw % 97),
                             .title = (draw >> 8) % 3 == 0 ? "Row of boxes" : "",
                             .quote = (draw >> 12) % 5 == 0 ? "shelves" : "",
                             .folder = folders[(index / 7 + (draw >> 20) % 2) % 5]});
    }
    BookmarkTreeIndex tree = index_bookmark_tree(bookmarks, listed);
    fold_bookmark_fields(tree, bookmarks);
    const auto whole = [&](std::string_view filter) {
        std::vector<BookmarkRow> holding;
        for (std::size_t index = 0; index < bookmarks.size(); ++index) {
            const Bookmark& bookmark = bookmarks[index];
            if (contains_ci(bookmark.address, filter) || contains_ci(bookmark.title, filter) ||
                contains_ci(bookmark.quote, filter) || contains_ci(bookmark.folder, filter))
                holding.push_back({Kind::Bookmark, index, 0});
        }
        return holding;
    };
    for (const std::string_view typed : {"shelf a/row b", "row of", "example.org/4", "attic", "cellar"}) {
        // The null entry runs the same search without an index.
        for (const BookmarkTreeIndex* index :
             std::initializer_list<const BookmarkTreeIndex*>{&tree, nullptr}) {
            BookmarkFilterScan scan;
            std::vector<BookmarkRow> found;
            std::size_t length = 0;
            for (int step = 0; step < 300; ++step) {
                // Letters come between slices as a person types, faster or slower than the search.
                const std::uint32_t draw = random() % 8;
                // About one step in eight types a letter and one in eight erases one, never the
                // last, so most steps only carry the search on.
                if (draw == 0 && length < typed.size()) {
                    const bool narrows = length > 0;
                    ++length;
                    if (narrows) {
                        // The rows found so far are handed over, not cleared: whatever holds the
                        // longer filter also holds the shorter one, so only these and the
                        // bookmarks not yet searched can match.
                        scan.narrow(typed.substr(0, length), found);
                    } else {
                        scan.start(typed.substr(0, length), bookmarks.size(), index);
                        found.clear();
                    }
                } else if (draw == 1 && length > 1) {
                    --length;
                    // A shorter filter can match bookmarks that the longer one passed over, so the
                    // search begins again with no rows.
                    scan.start(typed.substr(0, length), bookmarks.size(), index);
                    found.clear();
                }
                // Until the first letter is typed no search has been started that could be
                // advanced.
                if (length == 0)
                    continue;
                // With the latest time the clock can hold, the outcome does not hang on the
                // machine's speed. The slice is drawn from 0 to 89, so an empty one is tried too.
                scan.advance(bookmarks, found, BookmarkFilterScan::Clock::time_point::max(), random() % 90);
                const std::vector<BookmarkRow> all = whole(typed.substr(0, length));
                // Must come before the comparison below, which reads as many rows of the full
                // answer as were found and would run past its end if there were more.
                ASSERT_LE(found.size(), all.size()) << typed.substr(0, length) << " step " << step;
                ASSERT_TRUE(std::equal(found.begin(), found.end(), all.begin()))
                    << typed.substr(0, length) << " step " << step;
                if (scan.done()) {
                    ASSERT_EQ(found, all) << typed.substr(0, length) << " step " << step;
                }
            }
            // The steps may end in the middle of a search, so it is run to its end before the
            // final comparison.
            scan.advance(bookmarks, found);
            EXPECT_TRUE(scan.done());
            EXPECT_EQ(found, whole(typed.substr(0, length))) << typed.substr(0, length);
        }
    }
}

}  // namespace
}  // namespace quorvel::chrome

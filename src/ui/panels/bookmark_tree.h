#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/bookmark_line.h"

namespace quorvel::chrome {

/// Where each folder and bookmark sits in the tree: worked out once for each generation of the lists, so
/// that a frame costs what it shows and not what is held.
struct BookmarkTreeIndex {
    /// By folder index, with the top level at the end: the folders and the bookmarks directly in it.
    std::vector<std::vector<std::size_t>> subfolders;
    std::vector<std::vector<std::size_t>> bookmarks;
    std::vector<int> counts;             ///< By folder index: the bookmarks in its whole subtree.
    std::vector<std::size_t> folder_of;  ///< By bookmark: its folder's index, or SIZE_MAX for one not listed.
    /// Where a filter looks, when `fold_bookmark_fields` has filled it: each bookmark's address, title and
    /// quote in ASCII lower case, apart by NUL bytes, one bookmark after another from `field_starts`.
    std::string folded_fields;
    std::vector<std::size_t> field_starts;
    std::unordered_map<std::string_view, std::size_t> folder_at;

    std::size_t top() const { return subfolders.size() - 1; }
};

/// The index of these lists, which must outlive it.
BookmarkTreeIndex index_bookmark_tree(std::span<const Bookmark> bookmarks,
                                      std::span<const std::string> folders);

/// Fills the index's folded fields of these bookmarks, of which it was made.
void fold_bookmark_fields(BookmarkTreeIndex& index, std::span<const Bookmark> bookmarks);

/// The folder index of a listed path, the top level for the empty one, or SIZE_MAX for one not listed.
std::size_t bookmark_tree_slot(const BookmarkTreeIndex& index, std::string_view folder);

/// An index kept until the lists it was made of change, as their generation and places tell.
class KeptBookmarkTree {
public:
    const BookmarkTreeIndex& of(std::uint64_t generation, std::span<const Bookmark> bookmarks,
                                std::span<const std::string> folders);

private:
    std::uint64_t generation_ = 0;
    std::span<const Bookmark> bookmarks_;
    std::span<const std::string> folders_;
    bool indexed_ = false;
    BookmarkTreeIndex index_;
};

struct BookmarkRow {
    enum class Kind : std::uint8_t { Folder, Bookmark };

    Kind kind = Kind::Folder;
    std::size_t index = 0;  ///< Into the folders or the bookmarks.
    int depth = 0;

    bool operator==(const BookmarkRow&) const = default;
};

/// The rows of the tree with these folders open: each folder's subfolders, then its bookmarks, each open
/// folder followed by its contents. The contents of `hidden`, the folder being renamed, are left out.
std::vector<BookmarkRow> bookmark_tree_rows(const BookmarkTreeIndex& index,
                                            std::span<const std::string> folders,
                                            const std::unordered_set<std::string>& open,
                                            std::string_view hidden);

/// The search for the bookmarks that a filter lists, carried on a slice at a time and always in list order,
/// so that the rows found so far are the first rows of what the whole search finds.
class BookmarkFilterScan {
public:
    using Clock = std::chrono::steady_clock;

    /// Searches every bookmark for `filter`, or only the rows `among`. With the lists' `tree`, each listed
    /// folder's path is asked once, wherever its bookmarks stand, and the other fields are read from its
    /// folded fields where it has them; the tree must outlive the search.
    void start(std::string_view filter, std::size_t bookmark_count, const BookmarkTreeIndex* tree = nullptr,
               const std::vector<BookmarkRow>* among = nullptr);

    /// Searches for `filter`, which holds the filter searched for until now, only among what that one
    /// found, taken from `found`, which is left empty, and what it had yet to look at.
    void narrow(std::string_view filter, std::vector<BookmarkRow>& found);

    /// Looks at up to `most` more bookmarks, or until `until` has passed, and adds those that hold the
    /// filter to `found`.
    void advance(std::span<const Bookmark> bookmarks, std::vector<BookmarkRow>& found,
                 Clock::time_point until = Clock::time_point::max(),
                 std::size_t most = std::numeric_limits<std::size_t>::max());

    /// Whether every bookmark that may hold the filter has been looked at.
    bool done() const { return among_next_ == among_.size() && next_ >= count_; }
    /// How many bookmarks are yet to be looked at.
    std::size_t left() const { return among_.size() - among_next_ + (count_ - std::min(next_, count_)); }

    const std::string& filter() const { return filter_; }

private:
    enum class Answer : std::uint8_t { Unasked, Holds, Lacks };

    bool folder_holds(std::span<const Bookmark> bookmarks, std::size_t bookmark);
    bool fields_hold(std::span<const Bookmark> bookmarks, std::size_t bookmark) const;
    void forget_answers();

    std::string filter_;
    std::string folded_filter_;
    const BookmarkTreeIndex* tree_ = nullptr;
    bool folded_ = false;  ///< Whether the tree's folded fields are read.
    /// What the search looks at: the rows that a filter held by this one found, then every bookmark from
    /// `next_` on, all of which come after those rows in the list.
    std::vector<BookmarkRow> among_;
    std::size_t among_next_ = 0;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    /// Each listed folder's path asked once, by the folder's index.
    std::vector<Answer> answers_;
    /// Without the index, the bookmarks of one folder mostly stand together, and their long paths are
    /// asked once for each run of them.
    const std::string* last_folder_ = nullptr;
    bool last_folder_holds_ = false;
};

/// The bookmarks whose address, title, quote or folder holds `filter`, ignoring ASCII case; only those of
/// `among` when given, the rows of a filter that this one holds, as when a letter is typed after it. With
/// the lists' `tree`, each listed folder's path is asked once, wherever its bookmarks stand, and the other
/// fields are read from its folded fields where it has them.
std::vector<BookmarkRow> bookmark_filter_rows(std::span<const Bookmark> bookmarks, std::string_view filter,
                                              const std::vector<BookmarkRow>* among = nullptr,
                                              const BookmarkTreeIndex* tree = nullptr);

}  // namespace quorvel::chrome

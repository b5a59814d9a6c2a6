#include "ui/panels/bookmark_tree.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "foundation/text.h"

namespace quorvel::chrome {
namespace {

std::string_view parent_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

/// The folder's index, or the top level's for the empty path, or nothing for a folder not in the list.
std::size_t slot_of(const BookmarkTreeIndex& index, std::string_view folder)
{
    if (folder.empty())
        return index.top();
    const auto found = index.folder_at.find(folder);
    return found == index.folder_at.end() ? SIZE_MAX : found->second;
}

/// The slot of the nearest listed folder that holds `folder`, which is the top level for the empty path.
std::size_t nearest_listed(const BookmarkTreeIndex& index, std::string_view folder)
{
    for (;; folder = parent_of(folder)) {
        if (const std::size_t slot = slot_of(index, folder); slot != SIZE_MAX)
            return slot;
    }
}

std::size_t depth_of(std::string_view folder)
{
    return static_cast<std::size_t>(std::ranges::count(folder, '/'));
}

/// From the deepest folders up, each folder's count is added to the nearest listed folder that holds it.
/// `counts` holds each slot's own bookmarks, `holders` that folder of each folder.
void count_subtrees(BookmarkTreeIndex& index, std::span<const std::string> folders, std::vector<int> counts,
                    const std::vector<std::size_t>& holders)
{
    std::vector<std::size_t> depths(folders.size());
    for (std::size_t folder = 0; folder < folders.size(); ++folder)
        depths[folder] = depth_of(folders[folder]);
    std::vector<std::size_t> deepest_first(folders.size());
    std::iota(deepest_first.begin(), deepest_first.end(), std::size_t{0});
    std::ranges::stable_sort(deepest_first, std::greater{},
                             [&](std::size_t folder) { return depths[folder]; });
    for (const std::size_t folder : deepest_first)
        counts[holders[folder]] += counts[folder];
    counts.pop_back();
    index.counts = std::move(counts);
}

void append_level(const BookmarkTreeIndex& index, std::span<const std::string> folders,
                  const std::unordered_set<std::string>& open, std::string_view hidden, std::size_t slot,
                  int depth, std::vector<BookmarkRow>& rows)
{
    for (const std::size_t folder : index.subfolders[slot]) {
        rows.push_back({BookmarkRow::Kind::Folder, folder, depth});
        if (folders[folder] != hidden && open.contains(folders[folder]))
            append_level(index, folders, open, hidden, folder, depth + 1, rows);
    }
    for (const std::size_t bookmark : index.bookmarks[slot])
        rows.push_back({BookmarkRow::Kind::Bookmark, bookmark, depth});
}

}  // namespace

BookmarkTreeIndex index_bookmark_tree(std::span<const Bookmark> bookmarks,
                                      std::span<const std::string> folders)
{
    BookmarkTreeIndex index;
    index.subfolders.resize(folders.size() + 1);
    index.bookmarks.resize(folders.size() + 1);
    index.folder_at.reserve(folders.size());
    for (std::size_t folder = 0; folder < folders.size(); ++folder)
        index.folder_at.emplace(folders[folder], folder);

    // A folder or bookmark whose folder is not listed is not shown, but counts in the listed ones above it.
    std::vector<std::size_t> holders(folders.size());
    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        const std::string_view parent = parent_of(folders[folder]);
        holders[folder] = slot_of(index, parent);
        if (holders[folder] != SIZE_MAX)
            index.subfolders[holders[folder]].push_back(folder);
        else
            holders[folder] = nearest_listed(index, parent);
    }
    std::vector<int> counts(folders.size() + 1, 0);
    index.folder_of.resize(bookmarks.size());
    for (std::size_t bookmark = 0; bookmark < bookmarks.size(); ++bookmark) {
        const std::string& folder = bookmarks[bookmark].folder;
        const std::size_t slot = slot_of(index, folder);
        index.folder_of[bookmark] = slot;
        if (slot != SIZE_MAX)
            index.bookmarks[slot].push_back(bookmark);
        ++counts[slot != SIZE_MAX ? slot : nearest_listed(index, folder)];
    }
    count_subtrees(index, folders, std::move(counts), holders);
    return index;
}

void fold_bookmark_fields(BookmarkTreeIndex& index, std::span<const Bookmark> bookmarks)
{
    std::size_t size = 0;
    for (const Bookmark& bookmark : bookmarks)
        size += bookmark.address.size() + bookmark.title.size() + bookmark.quote.size() + 2;
    index.folded_fields.clear();
    index.folded_fields.reserve(size);
    index.field_starts.clear();
    index.field_starts.reserve(bookmarks.size() + 1);
    for (const Bookmark& bookmark : bookmarks) {
        index.field_starts.push_back(index.folded_fields.size());
        for (const std::string* field : {&bookmark.address, &bookmark.title, &bookmark.quote}) {
            if (field != &bookmark.address)
                index.folded_fields += '\0';
            for (const char c : *field)
                index.folded_fields += ascii_lower(c);
        }
    }
    index.field_starts.push_back(index.folded_fields.size());
}

std::size_t bookmark_tree_slot(const BookmarkTreeIndex& index, std::string_view folder)
{
    return slot_of(index, folder);
}

const BookmarkTreeIndex& KeptBookmarkTree::of(std::uint64_t generation, std::span<const Bookmark> bookmarks,
                                              std::span<const std::string> folders)
{
    const auto same = [](auto a, auto b) { return a.data() == b.data() && a.size() == b.size(); };
    if (!indexed_ || generation != generation_ || !same(bookmarks, bookmarks_) || !same(folders, folders_)) {
        index_ = index_bookmark_tree(bookmarks, folders);
        generation_ = generation;
        bookmarks_ = bookmarks;
        folders_ = folders;
        indexed_ = true;
    }
    return index_;
}

std::vector<BookmarkRow> bookmark_tree_rows(const BookmarkTreeIndex& index,
                                            std::span<const std::string> folders,
                                            const std::unordered_set<std::string>& open,
                                            std::string_view hidden)
{
    std::vector<BookmarkRow> rows;
    append_level(index, folders, open, hidden, index.top(), 0, rows);
    return rows;
}

void BookmarkFilterScan::start(std::string_view filter, std::size_t bookmark_count,
                               const BookmarkTreeIndex* tree, const std::vector<BookmarkRow>* among)
{
    filter_ = filter;
    folded_filter_ = ascii_lower(filter);
    tree_ = tree;
    // Folding is byte by byte, so the folded filter is found in the folded fields where the filter is found
    // in the fields; without a NUL of its own, it cannot be found across two of them.
    folded_ = tree && tree->field_starts.size() == bookmark_count + 1 &&
              folded_filter_.find('\0') == std::string::npos;
    if (among)
        among_ = *among;
    else
        among_.clear();
    among_next_ = 0;
    count_ = bookmark_count;
    next_ = among ? count_ : 0;
    forget_answers();
}

void BookmarkFilterScan::narrow(std::string_view filter, std::vector<BookmarkRow>& found)
{
    // What the last filter found comes before all that it had yet to look at.
    found.insert(found.end(), among_.begin() + static_cast<std::ptrdiff_t>(among_next_), among_.end());
    // The room of what was looked among is kept for what is found, which is no more.
    std::swap(among_, found);
    found.clear();
    among_next_ = 0;
    filter_ = filter;
    folded_filter_ = ascii_lower(filter);
    folded_ = folded_ && folded_filter_.find('\0') == std::string::npos;
    forget_answers();
}

void BookmarkFilterScan::forget_answers()
{
    // Made again only once a folder is asked, as a filter that every address holds asks none.
    answers_.clear();
    last_folder_ = nullptr;
    last_folder_holds_ = false;
}

bool BookmarkFilterScan::folder_holds(std::span<const Bookmark> bookmarks, std::size_t bookmark)
{
    const std::string& folder = bookmarks[bookmark].folder;
    const std::size_t slot =
        tree_ && bookmark < tree_->folder_of.size() ? tree_->folder_of[bookmark] : SIZE_MAX;
    if (answers_.empty() && slot != SIZE_MAX)
        answers_.assign(tree_->subfolders.size(), Answer::Unasked);
    if (slot < answers_.size()) {
        if (answers_[slot] == Answer::Unasked)
            answers_[slot] = contains_ci(folder, filter_) ? Answer::Holds : Answer::Lacks;
        return answers_[slot] == Answer::Holds;
    }
    if (!last_folder_ || folder != *last_folder_) {
        last_folder_ = &folder;
        last_folder_holds_ = contains_ci(folder, filter_);
    }
    return last_folder_holds_;
}

bool BookmarkFilterScan::fields_hold(std::span<const Bookmark> bookmarks, std::size_t bookmark) const
{
    if (folded_) {
        const std::size_t start = tree_->field_starts[bookmark];
        return std::string_view(tree_->folded_fields)
                   .substr(start, tree_->field_starts[bookmark + 1] - start)
                   .find(folded_filter_) != std::string_view::npos;
    }
    const Bookmark& each = bookmarks[bookmark];
    return contains_ci(each.address, filter_) || contains_ci(each.title, filter_) ||
           contains_ci(each.quote, filter_);
}

void BookmarkFilterScan::advance(std::span<const Bookmark> bookmarks, std::vector<BookmarkRow>& found,
                                 Clock::time_point until, std::size_t most)
{
    // The clock is read only now and then, as reading it costs about as much as looking at a bookmark.
    constexpr std::size_t kBetweenClocks = 64;
    const bool timed = until != Clock::time_point::max();
    for (std::size_t looked = 0; !done() && looked < most; ++looked) {
        if (timed && looked % kBetweenClocks == kBetweenClocks - 1 && Clock::now() >= until)
            return;
        const std::size_t bookmark = among_next_ < among_.size() ? among_[among_next_++].index : next_++;
        if (bookmark < bookmarks.size() &&
            (fields_hold(bookmarks, bookmark) || folder_holds(bookmarks, bookmark)))
            found.push_back({BookmarkRow::Kind::Bookmark, bookmark, 0});
    }
}

std::vector<BookmarkRow> bookmark_filter_rows(std::span<const Bookmark> bookmarks, std::string_view filter,
                                              const std::vector<BookmarkRow>* among,
                                              const BookmarkTreeIndex* tree)
{
    BookmarkFilterScan scan;
    scan.start(filter, bookmarks.size(), tree, among);
    std::vector<BookmarkRow> rows;
    scan.advance(bookmarks, rows);
    return rows;
}

}  // namespace quorvel::chrome

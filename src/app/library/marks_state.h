#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/shell/ids.h"
#include "store/annotation_layer_format.h"
#include "store/bookmark_line.h"
#include "store/bookmarks_file.h"

namespace quorvel::app {

/// A bookmark by the hash of an address of it and its place in the list.
struct HashedBookmark {
    std::size_t hash = 0;
    std::size_t index = 0;
    auto operator<=>(const HashedBookmark&) const = default;
};

/// What the chrome asks of the bookmarks on every frame, worked out once for each generation of them.
struct BookmarkAnswers {
    std::uint64_t generation = 0;
    bool known = false;
    /// Every bookmark by the hash of its address as written, and as made canonical, in the order of the
    /// hashes: a look-up compares the addresses of the few of the same hash, and holds no copy of any.
    std::vector<HashedBookmark> by_address;
    std::vector<HashedBookmark> by_canonical;
    /// For each page asked about, the bookmarks that point into a place of it, by their place in the list.
    std::unordered_map<std::string, std::vector<std::size_t>> into_page;
};

/// What the person has marked. A generation rises with each change, for the views' caches to compare.
struct MarksState {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> bookmark_folders;
    std::uint64_t bookmark_generation = 0;
    /// The reading of the bookmarks file that the start began, until its lists are taken in: the window
    /// shows its first screen meanwhile, and every change waits for them.
    BookmarksReading bookmarks_reading;
    mutable BookmarkAnswers bookmark_answers;
    Ticks shared_state_checked = 0;  ///< When changes by other running copies were last looked for.

    std::vector<AnnotationLayer> annotation_layers;
    std::unordered_set<std::string> hidden_annotation_layers;
    std::string active_annotation_layer;  ///< The one that new annotations go to.
    std::uint64_t annotation_generation = 0;
};

}  // namespace quorvel::app

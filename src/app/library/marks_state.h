#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/shell/ids.h"
#include "store/annotation_layer_format.h"
#include "store/bookmark_line.h"

namespace quorvel::app {

/// What the chrome asks of the bookmarks on every frame, worked out once for each generation of them.
struct BookmarkAnswers {
    std::uint64_t generation = 0;
    bool known = false;
    std::unordered_set<std::string> addresses;
    std::unordered_set<std::string> canonical_addresses;
    /// For each page asked about, the bookmarks that point into a place of it, by their place in the list.
    std::unordered_map<std::string, std::vector<std::size_t>> into_page;
};

/// What the person has marked. A generation rises with each change, for the views' caches to compare.
struct MarksState {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> bookmark_folders;
    std::uint64_t bookmark_generation = 0;
    mutable BookmarkAnswers bookmark_answers;
    Ticks shared_state_checked = 0;  ///< When changes by other running copies were last looked for.

    std::vector<AnnotationLayer> annotation_layers;
    std::unordered_set<std::string> hidden_annotation_layers;
    std::string active_annotation_layer;  ///< The one that new annotations go to.
    std::uint64_t annotation_generation = 0;
};

}  // namespace quorvel::app

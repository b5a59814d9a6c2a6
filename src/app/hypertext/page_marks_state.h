#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

struct BookmarkMark {
    std::string address;  ///< As it is stored.
    Selection passage;
};

struct AnnotationMark {
    std::string annotation;
    std::string layer;
    std::string motivation;  ///< "highlight" or "note".
    std::string body;
    Selection passage;
};

/// The marks of a view, and what they were found for. Only those of its current layout are used.
template <typename Mark>
struct PageMarks {
    BufferId buffer = kNoBuffer;
    std::uint64_t generation = 0;  ///< Of the bookmarks or annotations.
    std::uint64_t layout = 0;
    Ticks tick = 0;
    std::vector<Mark> marks;
};

}  // namespace quorvel::app

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "import/html/tag_walk.h"

namespace quorvel {

/// Recognises the elements of one text that announce themselves as "related articles" or the like. It must
/// be asked in the order of the text.
class RelatedBlockFinder {
public:
    explicit RelatedBlockFinder(std::string_view html) : html_(html) {}

    /// Whether the element's class, its id or the heading that it opens with says so.
    bool is_candidate(const TagRef& tag);

    /// Whether an element of this name may be one at all.
    static bool may_be_candidate(std::string_view name);

private:
    /// The first heading or text after some position.
    struct Opening {
        std::size_t position = 0;
        bool is_related_heading = false;
    };

    Opening find_opening(std::size_t from) const;

    std::string_view html_;
    /// Nested wrappers all open with the same thing, so it is looked for once.
    std::optional<Opening> opening_;
};

/// The share, from 0 to 1, of a fragment's visible bytes that lie within links.
double html_link_share(std::string_view html);

}  // namespace quorvel

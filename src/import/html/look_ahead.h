#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "import/html/element_list.h"
#include "import/html/tag_walk.h"

namespace quorvel {

/// Lets a scan read an element's content before it gets there. Only so many elements that were read in this
/// way may enclose one another, which keeps the whole scan linear in the size of the text.
class LookAhead {
public:
    /// `enclosing` is the `depth` of the scan that this text is a part of.
    LookAhead(std::string_view html, std::size_t enclosing) : html_(html), enclosing_(enclosing) {}

    /// Forgets the elements that end at or before the position.
    void advance_to(std::size_t position);

    /// How many of the elements that were read enclose the position.
    std::size_t depth() const { return enclosing_ + read_.size(); }

    /// Whether `content` may be called at the position.
    bool available() const;

    /// All that follows a start tag, up to and including its end tag or up to where that is implied.
    std::string_view content(const TagRef& tag);

private:
    struct Extent {
        std::size_t start = 0;
        std::size_t end = 0;
    };

    std::size_t find_end(const TagRef& tag);

    std::string_view html_;
    std::size_t enclosing_;
    std::vector<Extent> read_;
    /// Made only when an element turns up whose end tag may be missing.
    std::optional<std::vector<HtmlElem>> elems_;
};

}  // namespace quorvel

/*
 * Finds where elements end ahead of a scan, and keeps those extents for as long as the scan is
 * inside them, so that their number is the nesting depth.
 */
#include "import/html/look_ahead.h"

#include "foundation/text.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

/// Each level reads the same text again. Real pages nest their chrome and tables about ten deep.
constexpr std::size_t kMaxLookAheadNesting = 24;

constexpr std::string_view kOptionalEndTags[] = {
    "p",     "li",    "dt",      "dd",       "tr",     "td",       "th", "thead",
    "tbody", "tfoot", "caption", "colgroup", "option", "optgroup", "rt", "rp",
};

}  // namespace

void LookAhead::advance_to(std::size_t position)
{
    std::erase_if(read_, [position](const Extent& element) { return element.end <= position; });
}

bool LookAhead::available() const
{
    return depth() < kMaxLookAheadNesting;
}

std::string_view LookAhead::content(const TagRef& tag)
{
    // Asking again about the same tag reuses its end and adds no depth; only the latest entry is
    // compared, so tags must be asked about in scan order.
    if (read_.empty() || read_.back().start != tag.start)
        read_.push_back({tag.start, find_end(tag)});
    return html_.substr(tag.end, read_.back().end - tag.end);
}

std::size_t LookAhead::find_end(const TagRef& tag)
{
    if (is_one_of(tag.name, kOptionalEndTags)) {
        // The element list covers the whole text, so it is built once and kept for later tags.
        if (!elems_)
            elems_ = html_elements(html_);
        if (const ElemIndex element = element_starting_at(*elems_, tag.start); element != kNoElem)
            return (*elems_)[element].end;
    }
    return html_element_end(html_, tag.end, tag.name);
}

}  // namespace quorvel

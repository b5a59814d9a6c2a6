#pragma once

#include <cstddef>
#include <limits>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// A place in the list of a page's elements.
using ElemIndex = std::size_t;
inline constexpr ElemIndex kNoElem = std::numeric_limits<ElemIndex>::max();

/// One element of a page, as byte offsets into the page's text.
struct HtmlElem {
    std::size_t start = 0;        ///< The "<" of its start tag.
    std::size_t inner_begin = 0;  ///< Just past its start tag.
    std::size_t inner_end = 0;    ///< The "<" of its end tag, or where it ends without one.
    std::size_t end = 0;          ///< Just past its end tag, or where it ends without one.
    ElemIndex parent = kNoElem;
    std::string tag;  ///< In lower case.
    std::string_view attrs;

    bool has_end_tag() const { return inner_end < end; }
    bool has_content() const { return inner_begin < inner_end; }
    std::string_view content(std::string_view html) const
    {
        return html.substr(inner_begin, inner_end - inner_begin);
    }
};

/// Elements in the order of their start tags, so that each is followed by its descendants.
using HtmlElems = std::span<const HtmlElem>;

/// The elements of a page, with the end tags that HTML lets authors omit supplied. Those nested too deeply
/// are listed as empty.
std::vector<HtmlElem> html_elements(std::string_view html);

/// The element whose start tag begins at `start`, or `kNoElem`.
ElemIndex element_starting_at(HtmlElems elems, std::size_t start);

/// The place after the last descendant of an element.
ElemIndex subtree_end(HtmlElems elems, ElemIndex element);

/// The places of an element's descendants, in document order.
inline auto descendants(HtmlElems elems, ElemIndex element)
{
    return std::views::iota(element + 1, subtree_end(elems, element));
}

}  // namespace quorvel

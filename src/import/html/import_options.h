#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

enum class HtmlHintKind : std::uint8_t {
    None,
    Drop,
    Chrome,   ///< Folded away as a labelled region.
    Content,  ///< Kept, even if it looks like page chrome.
    Thread,   ///< Built by `HtmlOptions::build_element`.
};

/// What to do with one element. The pointers lie in the imported text; null stands for its end.
struct HtmlHint {
    HtmlHintKind kind = HtmlHintKind::None;
    std::string label;  ///< Of a chrome region.
    const char* inner_begin = nullptr;
    const char* inner_end = nullptr;
    const char* end = nullptr;  ///< Just past the end tag.
};

/// How to read one tag differently from how it is written.
struct HtmlPageTag {
    std::string_view tag;            ///< The element name to use instead, unless empty.
    std::string href;                ///< The address of a link to open along with the element.
    const char* link_end = nullptr;  ///< The "<" of the end tag that closes that link; null for no link.
};

/// Steers the import of HTML. Each hook is optional, and is given the address of a tag's "<" in the very
/// buffer that is being imported.
struct HtmlOptions {
    /// What the addresses of links and images are resolved against.
    std::string base_url;
    /// A paragraph that begins with ">" becomes a quote.
    bool gt_quotes = false;
    /// Articles, sections and metadata become blocks of their own, and headings open nested sections.
    bool keep_structure = false;
    /// Element ids become labels, and links to the page itself become links within the document.
    bool keep_anchors = false;
    /// The page that the text comes from, where that differs from `base_url`.
    std::string page_url;
    /// Hidden elements, page chrome and decorative images are taken out, and layout tables flattened.
    bool clean_page = false;
    /// Tables that only lay out what they hold, such as the columns of an index, are read as the blocks in
    /// their cells, as `clean_page` reads them, and nothing else is taken out.
    bool flatten_layout_tables = false;
    /// Page chrome is kept as collapsed regions instead of being dropped.
    bool chrome_regions = false;
    /// Images are pictures instead of links that name them.
    bool show_images = false;
    /// An aside is content instead of a sidebar.
    bool aside_as_content = false;

    /// Asked about each start tag.
    std::function<HtmlHint(const char* tag)> element_hint;
    /// Asked about each start and end tag; null leaves the tag as it is.
    std::function<const HtmlPageTag*(const char* tag)> page_tag;
    /// Builds, under `parent`, an element that was hinted to be a thread.
    std::function<void(Document& doc, NodeId parent, const char* tag)> build_element;

    /// When set, counts the list items given an anchor, in nested imports too: only such an item can become
    /// a note that a link refers to.
    std::size_t* anchored_items = nullptr;
};

}  // namespace quorvel

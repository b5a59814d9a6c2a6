#pragma once

#include <span>
#include <string>
#include <vector>

#include "document/document.h"
#include "layout/subtree_tally.h"

namespace quorvel {

/// The outermost chrome nodes of a page, in document order.
std::vector<NodeId> chrome_regions(const Document& doc);

/// What `chrome_regions`, `document_has_headings` and `has_two_body_stretch` find below a node, and
/// whether it holds a thread or a message.
struct PageKinds {
    int chrome_regions = 0;
    bool headings = false;
    bool messages = false;
    bool two_body_stretches = false;
    bool summary = false;  ///< Of the node itself, not of what it holds.

    bool operator==(const PageKinds&) const = default;
};

struct PageKindCounting {
    static PageKinds own(const NodeView& node);
    static void add(PageKinds& sum, const NodeView& parent, const PageKinds& child);
};

/// Keeps `PageKinds` of a whole document between its edits.
using PageKindTally = SubtreeTally<PageKindCounting>;

/// Whether the node is a navigation, sidebar or related-links region plain enough to be shown in a panel.
bool margin_chrome(const Document& doc, const NodeView& node);

/// Says which regions reader mode hides, as in "2 parts of the page hidden (navigation, footer)".
std::string chrome_hidden_text(const Document& doc, std::span<const NodeId> regions);

}  // namespace quorvel

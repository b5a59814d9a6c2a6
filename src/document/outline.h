#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The nearest section or article at or above a node, or `kNoNode`.
NodeId enclosing_section(const Document& doc, NodeId id);

/// The heading of a section or article, which is its first child that is one; `kNoNode` for any other node.
NodeId section_heading(const Document& doc, NodeId section);

/// The rank of a heading: its own level, or for one without, the number of sections and articles that hold
/// it, and at least 1.
int heading_rank(const Document& doc, NodeView heading);

/// The deepest indentation of an outline row.
inline constexpr int kMaxOutlineLevel = 8;

/// One row of a document's outline.
struct OutlineEntry {
    NodeId node = kNoNode;     ///< Where a click on the row goes.
    NodeId section = kNoNode;  ///< The article, section or thread that the row stands for, if any.
    int level = 1;             ///< The indentation, from 1 to `kMaxOutlineLevel`.
    std::string label;
    bool has_subsections = false;
    bool folded = false;   ///< The section is folded, so its content has no rows.
    bool top = false;      ///< The row stands for the text before the first heading.
    bool article = false;  ///< The section is an article.
};

/// What an outline takes from the view that it describes.
struct OutlineOptions {
    const std::unordered_set<NodeId>* folded = nullptr;  ///< The folded sections and threads, if any.
    std::string_view fallback_title = {};                ///< Names the top row of an untitled document.
    bool reader = false;                                 ///< Leaves out the page's chrome.
};

/// The rows for a document's sections, titled threads and headings, in document order.
std::vector<OutlineEntry> collect_outline(const Document& doc, const OutlineOptions& options = {});

/// Whether there is a heading anywhere in the tree.
bool document_has_headings(const Document& doc);

/// The size of a document's text.
struct DocumentStats {
    std::uint32_t words = 0;
    std::uint32_t chars = 0;   ///< In code points.
    std::uint32_t blocks = 0;  ///< Text blocks, headings included.
    std::uint32_t headings = 0;

    friend bool operator==(const DocumentStats&, const DocumentStats&) = default;
};

/// Counts the text of the whole tree.
DocumentStats document_stats(const Document& doc);

/// Counts one node's own text, not that of its children: nothing for a node that holds no text.
DocumentStats node_text_stats(NodeView node);

/// Counts one node's own text as `node_text_stats` does, keeping the runs of the last long block it counted
/// with their counts, so that the block counted again after an edit reads only the runs in the chunks that
/// the edit wrote, and the few beside them.
class RunsTextCount {
public:
    DocumentStats count(NodeView node);

private:
    InlineSpans runs_;
    std::uint32_t words_ = 0;
    std::uint32_t chars_ = 0;
};

}  // namespace quorvel

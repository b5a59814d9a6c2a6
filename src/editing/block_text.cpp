/*
 * Flattens the styled spans of a block into one string of code points and maps positions both
 * ways, so that a place found in the string can become a caret or selection. Both directions rest
 * on the table of span starts that the constructor fills. The free functions cut a range into
 * parts, one for each text block it touches: one walks the tree between the ends, the other checks
 * the two ends alone.
 */
#include "editing/block_text.h"

#include <algorithm>
#include <cstdint>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/utf8.h"

namespace quorvel {

BlockText::BlockText(NodeView block, char32_t (*convert)(char32_t)) : block_(block.id), span_starts_{0}
{
    for (const InlineSpan& span : block.spans) {
        text_ += utf8_code_points(span.text);
        // Spans "ab" and "cde" give the starts 0, 2, 5, so an entry's neighbour is also the end of
        // its span.
        span_starts_.push_back(text_.size());
    }
    // One code point becomes one code point, so the span starts stay right.
    if (convert)
        std::ranges::transform(text_, text_.begin(), convert);
}

std::size_t BlockText::index_of(Caret caret) const
{
    const std::size_t next_span = std::size_t{caret.span} + 1;
    if (next_span >= span_starts_.size())
        return text_.size();
    // An offset beyond its span stops at the span's end: with starts 0, 2, 5, span 0 and offset 9
    // give 2.
    return std::min(span_starts_[caret.span] + caret.offset, span_starts_[next_span]);
}

Selection BlockText::select(std::size_t first, std::size_t length) const
{
    // The end is sought from the last selected code point and then moved past it. With starts 0,
    // 2, 5, select(0, 2) ends at span 0, offset 2, not at span 1, offset 0.
    Selection selection{caret_before(first), caret_before(first + length - 1)};
    ++selection.active.offset;
    return selection;
}

Caret BlockText::caret_before(std::size_t index) const
{
    // Without spans the table holds only the first 0, and the search below would step before its
    // beginning.
    if (span_starts_.size() < 2)
        return {block_, 0, 0};
    // The end of the text lies in the last span, not in the one past it.
    const auto start = std::upper_bound(span_starts_.begin(), span_starts_.end() - 1, index) - 1;
    return {block_, static_cast<std::uint32_t>(start - span_starts_.begin()),
            static_cast<std::uint32_t>(index - *start)};
}

std::vector<CaretRange> ranges_by_block(const Document& doc, CaretRange range)
{
    if (range.start.node == range.end.node)
        return doc.has(range.start.node) ? std::vector{range} : std::vector<CaretRange>{};

    std::vector<CaretRange> ranges;
    for (const NodeView node : TreeWalk(doc, common_ancestor(doc, range.start.node, range.end.node))) {
        if (!is_text_node_kind(node.kind))
            continue;
        if (node.id == range.start.node) {
            ranges.push_back({range.start, caret_at_end(node)});
        } else if (!ranges.empty()) {
            const bool is_last = node.id == range.end.node;
            ranges.push_back({{node.id}, is_last ? range.end : caret_at_end(node)});
            if (is_last)
                return ranges;
        }
    }
    // Reached when the end is not met after the start, as in a reversed range; the parts gathered
    // so far are dropped.
    return {};
}

std::optional<std::pair<CaretRange, CaretRange>> outer_ranges_by_block(const Document& doc, CaretRange range)
{
    if (range.start.node == range.end.node) {
        if (!doc.has(range.start.node))
            return std::nullopt;
        return std::pair{range, range};
    }
    // The two ends settle it, as a walk between them would find them both, in this order, in text blocks
    // of one tree.
    const auto is_text = [&](NodeId id) { return doc.has(id) && is_text_node_kind(doc.get(id).kind); };
    if (!is_text(range.start.node) || !is_text(range.end.node) ||
        common_ancestor(doc, range.start.node, range.end.node) == kNoNode ||
        caret_cmp(doc, range.start, range.end) > 0)
        return std::nullopt;
    return std::pair{CaretRange{range.start, caret_at_end(doc.get(range.start.node))},
                     CaretRange{{range.end.node}, range.end}};
}

}  // namespace quorvel

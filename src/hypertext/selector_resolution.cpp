/*
 * Finds the node that an id or path names and the text that a line range names, and tells the line
 * of a caret. Lines are numbered by stacking the text blocks, so a block's first line and its own
 * line feeds are enough to place any line in it. Both directions work either from a list made by
 * walking the document or from a kept `LineIndex`, which has to catch up with the document before
 * it is read. A selector of a kind that a resolver does not handle yields nothing, which lets
 * callers try one after another.
 */
#include "hypertext/selector_resolution.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// From the last line of a block, over the empty line, to the first of the next.
constexpr std::uint32_t kBlockStride = 2;

// Counted from 1, with both ends included.
struct LineRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

bool in_scope(const Document& doc, NodeId id, NodeId scope)
{
    return scope == kNoNode || is_at_or_under(doc, id, scope);
}

NodeId find_anchor(const Document& doc, NodeId scope, const std::string& anchor, AnchorIndex* anchors)
{
    // Anchors are looked up in the form of a link to them, over the whole document; the scope is
    // only checked on what was found.
    const std::string href = "#" + anchor;
    const NodeId id = anchors ? anchors->find_in(doc, href) : find_anchor_node(doc, href);
    return in_scope(doc, id, scope) ? id : kNoNode;
}

NodeId follow_path(const Document& doc, NodeId id, std::string_view path)
{
    // Each step is a child's index counted from 0: "2.0" takes the third child and then its first.
    // An empty path names the starting node itself.
    while (!path.empty()) {
        const NodeIdsView children = doc.get(id).children;
        const auto index = parse_digits<std::uint32_t>(take_until(path, '.'));
        if (!index || *index >= children.size())
            return kNoNode;
        id = children[*index];
    }
    return id;
}

std::optional<LineRange> parse_line_range(std::string_view text)
{
    // A single number has no dash to split at, so it serves as both ends: "7" reads as 7 to 7. "0"
    // is refused because lines start at 1, and "5-3" because it runs backwards.
    const TextHalves numbers = split_once(text, '-').value_or(TextHalves{text, text});
    const auto first = parse_digits<std::uint32_t>(numbers.before);
    const auto last = parse_digits<std::uint32_t>(numbers.after);
    if (!first || !last || *first == 0 || *last < *first)
        return std::nullopt;
    return LineRange{*first, *last};
}

std::uint32_t count_line_feeds(std::string_view text)
{
    return static_cast<std::uint32_t>(std::ranges::count(text, '\n'));
}

std::uint32_t line_feeds_before(NodeView block, Caret caret)
{
    std::uint32_t count = 0;
    // Spans before the caret's count in full, the caret's own only up to its offset, so a line
    // feed right after the caret is left out.
    for (std::size_t index = 0; index < block.spans.size() && index <= caret.span; ++index) {
        const std::string_view text = block.spans[index].text;
        count += count_line_feeds(index == caret.span ? utf8_substr(text, 0, caret.offset) : text);
    }
    return count;
}

/// One line of a block, counted from 0, without its line feed.
CaretRange line_in_block(NodeView block, std::uint32_t index)
{
    // `start` holds the beginning of the current line, which may lie in an earlier span than its
    // end.
    Caret start{block.id};
    for (Caret place{block.id}; place.span < block.spans.size(); ++place.span) {
        const std::string_view text = block.spans[place.span].text;
        place.offset = 0;
        // `at` counts bytes while `place.offset` counts code points, the unit of a caret.
        for (std::size_t at = 0; at < text.size(); ++place.offset) {
            if (utf8_next(text, at) != U'\n')
                continue;
            // `index` counts down at each line feed, and the line ends before the feed that finds
            // it at 0. In "ab\ncd", index 1 passes the feed at offset 2, starts again at 3 and
            // runs to the end of the block.
            if (index-- == 0)
                return {start, place};
            start = {block.id, place.span, place.offset + 1};
        }
    }
    // The last line has no line feed to close it, so it ends with the block.
    return {start, caret_at_end(block)};
}

/// The line of this number, or the one after it if that is the empty line between two blocks.
std::optional<CaretRange> find_line(const Document& doc, const std::vector<BlockLine>& blocks,
                                    std::uint32_t number)
{
    // Skips the blocks whose last line comes before `number`; this relies on the blocks being in
    // document order, where last lines only rise.
    const auto found = std::ranges::partition_point(blocks, [&](const BlockLine& block) {
        return block.line + line_feeds(doc.get(block.node)) < number;
    });
    if (found == blocks.end())
        return std::nullopt;
    return line_in_block(doc.get(found->node), std::max(number, found->line) - found->line);
}

/// The same through the kept index, which has caught up with `doc`.
std::optional<CaretRange> find_line(const Document& doc, const LineIndex& lines, std::uint32_t number)
{
    const std::size_t found = lines.first_reaching(number);
    if (found == lines.blocks())
        return std::nullopt;
    const std::uint32_t first = lines.first_line(found);
    return line_in_block(doc.get(lines.block(found)), std::max(number, first) - first);
}

/// The first and the last line that a range names, and the end of the last block for a last line past it.
struct FoundLines {
    std::optional<CaretRange> first;
    std::optional<CaretRange> last;
    NodeId last_block = kNoNode;
};

FoundLines find_lines(const Document& doc, LineRange range, LineIndex* index)
{
    if (index) {
        // Has to come first: the lookups and the block count below all read the index.
        index->catch_up(doc);
        return {.first = find_line(doc, *index, range.first),
                .last = find_line(doc, *index, range.last),
                .last_block = index->blocks() == 0 ? kNoNode : index->block(index->blocks() - 1)};
    }
    const std::vector<BlockLine> blocks = text_block_lines(doc);
    return {.first = find_line(doc, blocks, range.first),
            .last = find_line(doc, blocks, range.last),
            .last_block = blocks.empty() ? kNoNode : blocks.back().node};
}

}  // namespace

std::optional<NodeId> resolve_node(const Document& doc, NodeId scope, const Selector& selector,
                                   AnchorIndex* anchors)
{
    NodeId id = kNoNode;
    if (selector.kind == SelectorKind::Id)
        id = find_anchor(doc, scope, selector.value, anchors);
    else if (selector.kind == SelectorKind::Path)
        id = follow_path(doc, scope == kNoNode ? doc.root : scope, selector.value);

    if (id == kNoNode)
        return std::nullopt;
    // A heading stands for its section, so a cut by the heading's anchor keeps the content under
    // it too.
    return is_section_heading(doc, id) ? doc.get(id).parent : id;
}

bool is_section_heading(const Document& doc, NodeId id)
{
    const NodeView node = doc.get(id);
    // The enclosing section must be the direct parent; a heading nested deeper inside the section
    // stands only for itself.
    return is_heading_kind(node.kind) && node.parent != kNoNode && enclosing_section(doc, id) == node.parent;
}

std::optional<Selection> resolve_line(const Document& doc, NodeId scope, const Selector& selector,
                                      LineIndex* index)
{
    const std::optional<LineRange> range = parse_line_range(selector.value);
    if (selector.kind != SelectorKind::Line || !range)
        return std::nullopt;

    const FoundLines found = find_lines(doc, *range, index);
    // The first line must exist, while a last line past the end is drawn back to the end of the
    // text. Once a first line is found there is a text block, so `last_block` names a node.
    if (!found.first)
        return std::nullopt;
    const Selection lines{found.first->start,
                          found.last ? found.last->end : caret_at_end(doc.get(found.last_block))};
    // Both ends are checked, so a range that starts in the scope and runs out of it is refused,
    // not shortened.
    if (!in_scope(doc, lines.anchor.node, scope) || !in_scope(doc, lines.active.node, scope))
        return std::nullopt;
    return lines;
}

std::uint32_t line_number(const Document& doc, Caret caret, LineIndex* index)
{
    if (index) {
        index->catch_up(doc);
        // Without this check, `blocks() - 1` below would name no block.
        if (index->blocks() == 0)
            return 0;
        if (const std::optional<std::size_t> place = index->place_of(caret.node))
            return index->first_line(*place) + line_feeds_before(doc.get(caret.node), caret);
        return index->last_line(index->blocks() - 1);
    }
    const std::vector<BlockLine> blocks = text_block_lines(doc);
    if (blocks.empty())
        return 0;
    const auto found = std::ranges::find(blocks, caret.node, &BlockLine::node);
    if (found == blocks.end())
        return blocks.back().line + line_feeds(doc.get(blocks.back().node));
    return found->line + line_feeds_before(doc.get(caret.node), caret);
}

std::vector<BlockLine> text_block_lines(const Document& doc)
{
    std::vector<BlockLine> blocks;
    std::uint32_t line = 1;
    for (const NodeId id : text_nodes(doc, doc.root)) {
        blocks.push_back({id, line});
        line += line_feeds(doc.get(id)) + kBlockStride;
    }
    return blocks;
}

Selection node_range(const Document& doc, NodeId id)
{
    const Selection text = subtree_selection(doc, id);
    // An anchor of `kNoNode` tells that the subtree holds no text.
    return text.anchor.node != kNoNode ? text : selection_at({.node = id});
}

}  // namespace quorvel

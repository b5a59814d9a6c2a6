/*
 * Orders, repairs and moves carets, and reads the text between them. Offsets count code points
 * within one span, so work inside a block goes span by span, while order between blocks comes from
 * their paths of child indices below the root. A caret kept across an edit may name a lost block,
 * span or offset; `ensure_valid_caret` mends that, and functions that fetch the caret's block,
 * such as `advance_caret`, count on the block being there.
 */
#include "document/caret.h"

#include <algorithm>
#include <compare>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/ascii.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The child indices that lead from the root to a node. Paths sort in document order.
using TreePath = std::vector<std::size_t>;

bool is_text_block(const Document& doc, NodeId id)
{
    return doc.has(id) && is_text_node_kind(doc.get(id).kind);
}

/// Nothing unless the node is a text block that is still in the tree.
std::optional<TreePath> text_block_path(const Document& doc, NodeId id)
{
    if (!is_text_block(doc, id))
        return std::nullopt;

    // Gathered from the node upwards, then reversed so that the index nearest the root is compared
    // first: {0, 2} sorts before {1, 0}. A node with no place among its siblings has been
    // detached, so it has no path.
    TreePath path;
    while (id != doc.root) {
        const std::optional<std::size_t> index = child_index(doc, id);
        if (!index)
            return std::nullopt;
        path.push_back(*index);
        id = doc.get(id).parent;
    }
    std::ranges::reverse(path);
    return path;
}

std::strong_ordering block_order(const Document& doc, NodeId a, NodeId b)
{
    if (a == b)
        return std::strong_ordering::equal;
    const std::optional<TreePath> path_a = text_block_path(doc, a);
    const std::optional<TreePath> path_b = text_block_path(doc, b);
    if (path_a && path_b)
        return *path_a <=> *path_b;
    // False sorts before true, so a block with a path precedes one without. Two without compare
    // equal, which leaves `caret_cmp` to go by span and offset.
    return !path_a <=> !path_b;
}

NodeId append_paragraph(Document& doc)
{
    if (!doc.has(doc.root))
        doc.create(NodeKind::Doc);
    return doc.create(NodeKind::Paragraph, doc.root);
}

// A formula is never cut: any non-empty range of it yields the whole source between its
// delimiters. The early return also keeps `to - from` from wrapping round.
void append_span_slice(std::string& out, const InlineSpan& span, std::uint32_t from, std::uint32_t to)
{
    if (from >= to)
        return;
    if (span.kind == InlineKind::Math) {
        const std::string_view delimiter = span.display ? "$$" : "$";
        out.append(delimiter).append(span.src().view()).append(delimiter);
    } else {
        out.append(utf8_substr(span.text, from, to - from));
    }
}

}  // namespace

int caret_cmp(const Document& doc, Caret a, Caret b)
{
    // Within a block the span counts before the offset, so the end of span 0 sorts before offset 0
    // of span 1, though both are the same spot.
    std::strong_ordering order = block_order(doc, a.node, b.node);
    if (std::is_eq(order))
        order = std::tie(a.span, a.offset) <=> std::tie(b.span, b.offset);
    if (std::is_eq(order))
        return 0;
    return std::is_lt(order) ? -1 : 1;
}

CaretRange ordered_range(const Document& doc, const Selection& selection)
{
    // Equal ends keep the anchor as the start.
    if (caret_cmp(doc, selection.anchor, selection.active) > 0)
        return {.start = selection.active, .end = selection.anchor};
    return {.start = selection.anchor, .end = selection.active};
}

std::uint32_t span_length(const InlineSpan& span)
{
    return static_cast<std::uint32_t>(span.text.length());
}

Caret caret_at_end(NodeView node)
{
    // Without this, `size() - 1` would wrap round for a block with no spans.
    if (node.spans.empty())
        return {.node = node.id};
    return {
        .node = node.id,
        .span = static_cast<std::uint32_t>(node.spans.size() - 1),
        .offset = span_length(node.spans.back()),
    };
}

bool is_caret_in_tree(const Document& doc, Caret caret)
{
    return is_text_block(doc, caret.node) && is_at_or_under(doc, caret.node, doc.root);
}

void ensure_valid_caret(Document& doc, Caret& caret)
{
    // The block is settled first, because the span and offset can only be checked against a block
    // that exists. The replacement caret has span and offset 0, which need no further check.
    if (!is_caret_in_tree(doc, caret)) {
        const NodeId first = first_text_node(doc, doc.root);
        caret = {.node = first != kNoNode ? first : append_paragraph(doc)};
        return;
    }
    const NodeView node = doc.get(caret.node);
    // Counting stops at the caret, which is most often near the start of a long paragraph.
    if (caret.span < node.spans.size())
        caret.offset = static_cast<std::uint32_t>(node.spans[caret.span].text.length_up_to(caret.offset));
    else
        caret = caret_at_end(node);
}

// With spans "ab" and "cd", three steps from the start use two to reach the end of "ab" and one to
// enter "cd" at offset 0. Five reach the end of the block; six return false, with the caret left
// at that end.
bool advance_caret(const Document& doc, Caret& caret, std::size_t steps)
{
    const InlineSpansView spans = doc.get(caret.node).spans;
    while (steps > 0 && caret.span < spans.size()) {
        const std::uint32_t length = span_length(spans[caret.span]);
        if (caret.offset < length) {
            const std::size_t stride = std::min<std::size_t>(steps, length - caret.offset);
            caret.offset += static_cast<std::uint32_t>(stride);
            steps -= stride;
        } else if (caret.span + 1 < spans.size()) {
            ++caret.span;
            caret.offset = 0;
            --steps;
        } else {
            break;
        }
    }
    return steps == 0;
}

Selection subtree_selection(const Document& doc, NodeId id)
{
    const NodeId first = first_text_node(doc, id);
    if (first == kNoNode)
        return {};
    return {.anchor = {.node = first}, .active = caret_at_end(doc.get(last_text_node(doc, id)))};
}

std::vector<NodeId> text_nodes_except(const Document& doc, std::span<const NodeId> skip)
{
    std::vector<NodeId> blocks;
    visit_text_nodes_except(doc, skip, [&](NodeView node) { blocks.push_back(node.id); });
    return blocks;
}

void visit_text_nodes_except(const Document& doc, std::span<const NodeId> skip,
                             const std::function<void(NodeView)>& visit)
{
    // A skipped node takes its whole subtree with it, while a node that is merely not a text block
    // is still walked through to the blocks beneath it.
    const std::unordered_set<NodeId> skipped(skip.begin(), skip.end());
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        if (skipped.contains(node.id))
            walk.skip_children();
        else if (is_text_node_kind(node.kind))
            visit(node);
    }
}

char32_t char_at(NodeView node, std::uint32_t span, std::uint32_t offset)
{
    if (span >= node.spans.size())
        return 0;
    // Only the given span is read, so the end of a span gives 0 even when another span follows.
    const std::string_view character = utf8_substr(node.spans[span].text, offset, 1);
    return character.empty() ? 0 : utf8_decode(character).code_point;
}

std::string slice_node_text(NodeView node, Caret from, Caret to)
{
    std::string text;
    // From span 0, offset 3 to span 2, offset 1, this takes span 0 from its fourth code point, all
    // of span 1 and the first code point of span 2. Within a single span both bounds apply, and
    // reversed ends give empty text.
    for (std::size_t index = from.span; index <= to.span && index < node.spans.size(); ++index) {
        const InlineSpan& span = node.spans[index];
        append_span_slice(text, span, index == from.span ? from.offset : 0,
                          index == to.span ? to.offset : span_length(span));
    }
    return text;
}

void append_node_text(std::string& out, NodeView node)
{
    for (const InlineSpan& span : node.spans) {
        // An empty run is an empty slice, whatever its kind.
        if (span.text.empty())
            continue;
        // The range 0 to 1 is enough to bring out a whole formula; other text is copied as it is,
        // so no code points need counting.
        if (span.kind == InlineKind::Math)
            append_span_slice(out, span, 0, 1);
        else
            out.append(span.text.view());
    }
}

CharClass char_class(char32_t code_point)
{
    // Tested first, so that the cast to `char` below only meets ASCII and loses nothing.
    if (code_point > 0x7F)
        return CharClass::Word;
    const auto c = static_cast<char>(code_point);
    if (is_ascii_alnum(c) || c == '_')
        return CharClass::Word;
    return is_xml_space(c) ? CharClass::Space : CharClass::Punctuation;
}

}  // namespace quorvel

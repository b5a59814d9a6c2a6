/*
 * Typing, pasting and Enter are carried out as edits to the spans of the caret's node. The
 * inserting functions first call enter_editable_text, which may move the caret, so the node is
 * looked up only afterwards. Plain typing goes into the caret's span where it can and otherwise
 * through insert_styled, which pasting therefore reaches too. Enter tries the special cases of
 * code, cells and list items before it splits the block in two.
 */
#include "editing/text_editing.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/text_queries.h"
#include "editing/block_editing.h"
#include "editing/list_editing.h"
#include "editing/object_insertion.h"
#include "editing/span_surgery.h"
#include "editing/span_targets.h"
#include "editing/table_editing.h"
#include "editing/tree_surgery.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kParagraphBreak = "\n\n";

// Pairs are replaced before lone carriage returns; the other way round, one Windows line end would
// become two line feeds, which paragraphs_of reads as a paragraph break.
std::string with_line_feeds(std::string_view text)
{
    return replace_bytes(replace_all(text, "\r\n", "\n"), "\r", '\n');
}

// Four line feeds between a and b yield an empty piece between them, which is dropped, so the
// result is just a and b.
std::vector<std::string> paragraphs_of(std::string_view text)
{
    std::vector<std::string> paragraphs;
    while (!text.empty()) {
        // Without a further break the whole rest is the last piece, and the empty second half ends
        // the loop.
        const TextHalves halves = split_once(text, kParagraphBreak).value_or(TextHalves{text, {}});
        if (std::string paragraph = collapse_whitespace(halves.before, kXmlSpaces); !paragraph.empty())
            paragraphs.push_back(std::move(paragraph));
        text = halves.after;
    }
    return paragraphs;
}

// Needs at least one paragraph. Pasting x and y between a and b gives the blocks ax and yb, with
// the caret after y.
void paste_paragraphs(Document& doc, Caret& caret, std::span<const std::string> paragraphs)
{
    insert_text(doc, caret, paragraphs.front());
    if (paragraphs.size() == 1)
        return;

    // Set aside before any block is added, so that what followed the caret ends up behind the last
    // paragraph instead of the first.
    InlineSpans tail = take_spans_after(doc.edit(caret.node), caret);
    for (const std::string& paragraph : paragraphs.subspan(1)) {
        // Where no sibling can be added, the paragraphs stay in one block with the break as text
        // between them.
        if (!insert_sibling_after(doc, caret, NodeKind::Paragraph))
            insert_text(doc, caret, kParagraphBreak);
        insert_text(doc, caret, paragraph);
    }
    append_spans(doc.edit(caret.node), std::move(tail));
}

bool split_text_block(Document& doc, Caret& caret)
{
    if (!is_linked(doc, caret.node))
        return false;
    Node& head = doc.edit(caret.node);
    const bool ends_heading = is_heading_kind(head.kind);
    Node& tail = doc.edit(doc.create(ends_heading ? NodeKind::Paragraph : head.kind));
    tail.spans = take_spans_after(head, caret);
    compact_spans(tail);
    move_after(doc, tail.id, head.id);
    // In an ordered list move_after has already numbered the new item, and copying the level of
    // the first half would repeat its number.
    if (!ends_heading && tail.level == 0)
        tail.level = head.level;
    // An entry of a bibliography is written by its key, without which it would read back as text.
    if (tail.kind == NodeKind::Ref)
        tail.set_label(kDefaultCitationKey);
    caret = {.node = tail.id};
    // Text read before the blocks under it, such as an item's nested list, takes them along; a new empty
    // block goes after them.
    if (!doc.get(tail.id).spans.empty())
        while (!doc.get(head.id).children.empty())
            move_to_end(doc, doc.get(head.id).children.front(), tail.id);
    return true;
}

}  // namespace

void insert_text(Document& doc, Caret& caret, std::string_view text)
{
    if (text.empty() || !enter_editable_text(doc, caret))
        return;
    Node& node = doc.edit(caret.node);
    if (caret.span >= node.spans.size())
        caret = caret_at_end(node);
    // Emptiness is tested first, as a node without spans has none to index.
    if (node.spans.empty() || is_object(node.spans[caret.span]))
        insert_styled(doc, caret, text, InlineKind::Text);
    else
        insert_in_span(node, caret, text);
}

void insert_styled(Document& doc, Caret& caret, std::string_view text, InlineKind kind, std::string_view href)
{
    if (text.empty() || !enter_editable_text(doc, caret))
        return;
    Node& node = doc.edit(caret.node);
    // The count grows only if the caret stood inside a span and cut it in two; `index` is then the
    // second half.
    const std::size_t spans_before = node.spans.size();
    const auto index = static_cast<std::uint32_t>(split_span(node, caret));

    // Both halves of a link lead to its target, but a citation is made only once.
    if (node.spans.size() > spans_before && node.spans[index].kind != InlineKind::Link)
        node.spans[index].set_href({});

    const auto inserted = node.spans.insert(
        node.spans.begin() + index,
        {.kind = kind, .text = std::string(text), .attributes = SpanAttributes{.href = href}});
    caret = {caret.node, index, span_length(*inserted)};
    compact_spans(node, caret, doc.swept_runs);
}

void paste_plain_text(Document& doc, Caret& caret, std::string_view text)
{
    if (text.empty() || !enter_editable_text(doc, caret))
        return;
    // Text of line breaks alone gives no paragraphs and leaves the block as it was.
    const std::string lines = with_line_feeds(text);
    if (is_kind(doc, caret.node, NodeKind::CodeBlock))
        insert_text(doc, caret, lines);
    else if (const std::vector<std::string> paragraphs = paragraphs_of(lines); !paragraphs.empty())
        paste_paragraphs(doc, caret, paragraphs);
}

bool split_block(Document& doc, Caret& caret)
{
    const NodeView node = doc.get(caret.node);
    if (!doc.has(caret.node) || !is_text_node_kind(node.kind))
        return false;
    if (node.kind == NodeKind::CodeBlock) {
        insert_text(doc, caret, "\n");
        return true;
    }
    if (node.kind == NodeKind::Cell)
        return insert_row_below(doc, caret);
    // Must come before the split, which would only add another empty item.
    if (node.kind == NodeKind::ListItem && plain_text(node).empty())
        return end_list(doc, caret);
    if (leave_item(doc, caret))
        return true;
    return split_text_block(doc, caret);
}

}  // namespace quorvel

/*
 * Turns a caret or a block into a structural edit of the document: changing a block's kind,
 * wrapping blocks in sections or stretches, and moving whole sections. The caret functions use
 * only the caret's node, either directly or through `enclosing_section`. The kind and link tests
 * come first and return false, or no node, before anything is edited; the edits themselves go
 * through the conversion, wrapping and moving helpers. No state is kept between calls: everything
 * is read from the `Document` passed in.
 */
#include "editing/section_editing.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "document/folds.h"
#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/tree_surgery.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// Counted in bytes, not characters, so a summary in a script of multi-byte characters holds fewer
// of them.
constexpr std::size_t kSummaryBytes = 48;

bool is_sectioning(NodeKind kind)
{
    return kind == NodeKind::Section || kind == NodeKind::Article;
}

// What ends the run that a new section gathers. Existing sections and articles count too, so that
// they stay beside the new one rather than inside it.
bool starts_new_topic(NodeKind kind)
{
    return is_heading_kind(kind) || is_sectioning(kind) || kind == NodeKind::Rule || kind == NodeKind::Thread;
}

bool can_wrap(const Document& doc, NodeId id)
{
    return is_linked(doc, id) && !is_grid_kind(doc.get(id).kind);
}

bool make_heading(Document& doc, NodeId id, int level)
{
    const NodeKind kind = doc.get(id).kind;
    if (!is_linked(doc, id) || !(is_prose_kind(kind) || kind == NodeKind::ListItem || kind == NodeKind::Note))
        return false;
    convert_to_leaf(doc, id, NodeKind::Heading, level);
    return true;
}

/// Whether a block is the heading that opens the section around it, which is a section of its own already.
bool titles_its_section(const Document& doc, NodeId id)
{
    const NodeView parent = doc.get(doc.get(id).parent);
    return is_heading_kind(doc.get(id).kind) && is_sectioning(parent.kind) && parent.children.front() == id;
}

// Wraps `first` and the siblings after it, up to the next that starts a topic or cannot be
// wrapped. From the heading in heading, paragraph, paragraph, heading, it takes the first three.
bool wrap_in_sectioning(Document& doc, NodeId first, NodeKind kind)
{
    // A second section around a section's heading would take its blocks one level deeper, and its heading
    // with them.
    if (!can_wrap(doc, first) || is_sectioning(doc.get(first).kind) || titles_its_section(doc, first))
        return false;
    const NodeIdsView listed = doc.get(doc.get(first).parent).children;
    // A copy, as the range handed to `wrap_nodes` must outlast its changes to the parent's own
    // list.
    const NodeIds siblings(listed.begin(), listed.end());
    const auto start = std::ranges::find(siblings, first);
    // The search begins past `first`, which may itself be a heading and would otherwise end the
    // run at once.
    const auto end = std::find_if(start + 1, siblings.end(), [&](NodeId id) {
        return starts_new_topic(doc.get(id).kind) || !can_wrap(doc, id);
    });
    wrap_nodes(doc, {start, end}, kind);
    return true;
}

// The nearest section or article before this one under the same parent; other blocks between them
// are passed over.
NodeId section_before(const Document& doc, NodeId section)
{
    NodeId previous = kNoNode;
    for (const NodeId sibling : doc.get(doc.get(section).parent).children) {
        if (sibling == section)
            return previous;
        if (is_sectioning(doc.get(sibling).kind))
            previous = sibling;
    }
    return kNoNode;
}

/// A heading without a level of its own counts as being of the first.
void shift_heading_level(Document& doc, NodeId section, int step)
{
    if (const NodeId heading = section_heading(doc, section)) {
        int& level = doc.edit(heading).level;
        // The inner clamp makes level 0 count as 1, so a step of 1 gives 2 and a step of -1 stays
        // at 1. Its upper bound is one past the deepest, so a heading there still comes up to the
        // deepest when promoted.
        level = std::clamp(std::clamp(level, 1, kDeepestHeadingLevel + 1) + step, 1, kDeepestHeadingLevel);
    }
}

std::string summary_of(NodeView block)
{
    const std::string text = plain_text(block);
    return text.empty() ? std::string(kEllipsis) : elide_bytes(text, kSummaryBytes);
}

}  // namespace

// A level of zero or less turns a heading or a quote back into a paragraph and refuses other
// kinds; a level too high is lowered to the maximum.
bool set_heading_level(Document& doc, Caret caret, int level)
{
    if (level > 0)
        return make_heading(doc, caret.node, std::min(level, kMaxHeadingLevel));
    const NodeKind kind = doc.get(caret.node).kind;
    if (!is_linked(doc, caret.node) || !(is_heading_kind(kind) || kind == NodeKind::Quote))
        return false;
    convert_to_leaf(doc, caret.node, NodeKind::Paragraph);
    return true;
}

bool make_header(Document& doc, Caret caret)
{
    return make_heading(doc, caret.node, 0);
}

// Not a full undo of itself: a list item becomes a quote, and a second call makes that a
// paragraph.
bool toggle_quote(Document& doc, Caret caret)
{
    if (!is_linked(doc, caret.node))
        return false;
    switch (doc.get(caret.node).kind) {
    case NodeKind::NumberedHeading:
    case NodeKind::Paragraph:
    case NodeKind::ListItem:
    case NodeKind::Note: convert_to_leaf(doc, caret.node, NodeKind::Quote); return true;
    case NodeKind::Quote: convert_to_leaf(doc, caret.node, NodeKind::Paragraph); return true;
    default: return false;
    }
}

bool wrap_in_section(Document& doc, Caret caret)
{
    return wrap_in_sectioning(doc, caret.node, NodeKind::Section);
}

bool wrap_in_article(Document& doc, Caret caret)
{
    return wrap_in_sectioning(doc, caret.node, NodeKind::Article);
}

bool unwrap_sectioning(Document& doc, Caret caret)
{
    const NodeId section = enclosing_section(doc, caret.node);
    if (!is_linked(doc, section))
        return false;
    unwrap_node(doc, section);
    return true;
}

bool promote_section(Document& doc, Caret caret)
{
    const NodeId section = enclosing_section(doc, caret.node);
    const NodeId outer = doc.get(section).parent;
    if (!is_sectioning(doc.get(outer).kind) || !is_linked(doc, outer))
        return false;
    // The section lands just after the one that held it. Only its own heading is then shifted, not
    // those of sections nested in it.
    move_after(doc, section, outer);
    shift_heading_level(doc, section, -1);
    return true;
}

bool demote_section(Document& doc, Caret caret)
{
    const NodeId section = enclosing_section(doc, caret.node);
    const NodeId previous = section_before(doc, section);
    if (previous == kNoNode)
        return false;
    move_to_end(doc, section, previous);
    shift_heading_level(doc, section, 1);
    return true;
}

bool move_section_up(Document& doc, Caret caret)
{
    return move_block_up(doc, enclosing_section(doc, caret.node));
}

bool move_section_down(Document& doc, Caret caret)
{
    return move_block_down(doc, enclosing_section(doc, caret.node));
}

// The new stretch starts folded. An empty `summary` is replaced by the start of the block's text,
// or by an ellipsis if it has none.
bool wrap_block_in_stretch(Document& doc, NodeId id, std::string_view summary)
{
    if (!can_wrap(doc, id) || is_kind(doc, id, NodeKind::Stretch))
        return false;
    Node& stretch = doc.edit(wrap_nodes(doc, {&id, 1}, NodeKind::Stretch));
    stretch.expanded = false;
    stretch.set_summary(summary.empty() ? summary_of(doc.get(id)) : std::string(summary));
    return true;
}

// Gives the first block that was inside, as a place to go on from. It is also empty when the
// stretch held nothing, though the stretch is unwrapped then.
std::optional<NodeId> unwrap_stretch(Document& doc, NodeId id)
{
    const NodeId stretch = enclosing_stretch(doc, id);
    if (!is_linked(doc, stretch))
        return std::nullopt;
    const NodeIdsView children = doc.get(stretch).children;
    // Summaries are unwrapped first, so that what they hold joins the stretch's content; the loop
    // runs over a copy because each unwrapping changes the list.
    for (const NodeId child : NodeIds(children.begin(), children.end()))
        if (is_kind(doc, child, NodeKind::Summary))
            unwrap_node(doc, child);

    // Read again after the summaries are gone, and before the stretch is unwrapped, while its
    // first child can still be asked for.
    const NodeIdsView content = doc.get(stretch).children;
    const std::optional<NodeId> first = content.empty() ? std::nullopt : std::optional(content.front());
    unwrap_node(doc, stretch);
    return first;
}

}  // namespace quorvel

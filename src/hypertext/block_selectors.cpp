/*
 * Turns blocks into selectors and back-checks them, and gives blocks the names and titles that
 * people read. A selector prefers an anchor, taken from the block or its heading, and falls back
 * on child positions counted from the root. One table of kinds serves both the display names and
 * the choice of blocks that a view can be narrowed to. Nothing is kept between calls.
 */
#include "hypertext/block_selectors.h"

#include <algorithm>
#include <iterator>

#include "document/kinds.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "hypertext/selector_resolution.h"

namespace quorvel {
namespace {

// A kind listed in the table below also becomes a candidate for `cut_blocks`, so adding a row
// changes more than a name.
struct KindName {
    NodeKind kind;
    std::string_view name;
};

/// The kinds that are something on their own. The others only hold these, or are pieces of them.
constexpr KindName kKindNames[] = {
    {NodeKind::NumberedHeading, "Heading"},
    {NodeKind::Heading, "Heading"},
    {NodeKind::Article, "Article"},
    {NodeKind::Section, "Section"},
    {NodeKind::Paragraph, "Paragraph"},
    {NodeKind::ListItem, "List Item"},
    {NodeKind::Image, "Image"},
    {NodeKind::Stretch, "Stretchtext"},
    {NodeKind::Quote, "Quote"},
    {NodeKind::Rule, "Rule"},
    {NodeKind::Include, "Embed"},
    {NodeKind::CodeBlock, "Code"},
    {NodeKind::Note, "Note"},
    {NodeKind::DefList, "Definitions"},
    {NodeKind::Term, "Term"},
    {NodeKind::Def, "Definition"},
    {NodeKind::Figure, "Figure"},
    {NodeKind::Biblio, "Bibliography"},
    {NodeKind::Ref, "Reference"},
    {NodeKind::Table, "Table"},
    {NodeKind::Thread, "Thread"},
    {NodeKind::Message, "Comment"},
    {NodeKind::Footnote, "Footnote"},
    {NodeKind::Collection, "Collection"},
    {NodeKind::Chrome, "Page Part"},
    {NodeKind::Aside, "Aside"},
    {NodeKind::Page, "Page"},
    {NodeKind::Summary, "Summary"},
    {NodeKind::Infobox, "Infobox"},
    {NodeKind::Properties, "Property List"},
    {NodeKind::Property, "Property"},
};

// Null for a kind without a row, which callers take as "not something on its own".
const KindName* find_kind_name(NodeKind kind)
{
    const auto found = std::ranges::find(kKindNames, kind, &KindName::kind);
    return found == std::end(kKindNames) ? nullptr : found;
}

std::string anchor_of(const Document& doc, NodeId id)
{
    const std::string label = address_label(doc, id);
    return label.empty() ? address_label(doc, first_heading_child(doc, id)) : label;
}

std::string path_from_root(const Document& doc, NodeId id)
{
    std::vector<std::string> steps;
    for (; id != doc.root && doc.get(id).parent != kNoNode; id = doc.get(id).parent) {
        // A node missing from its parent's children gets the child count as its step: with three
        // children that is 3, where 0 to 2 are taken.
        const std::size_t beyond_last = doc.get(doc.get(id).parent).children.size();
        steps.push_back(std::to_string(child_index(doc, id).value_or(beyond_last)));
    }
    // Steps are gathered upwards: child 2 of the root's child 1 gives "2", "1", and so "1.2". The
    // root itself gives an empty path.
    std::ranges::reverse(steps);
    return join(steps, ".");
}

bool is_worth_a_cut(const Document& doc, NodeView node)
{
    const bool titles_thread = is_heading_kind(node.kind) && doc.get(node.parent).kind == NodeKind::Thread;
    return find_kind_name(node.kind) && !titles_thread && !is_section_heading(doc, node.id);
}

}  // namespace

Selector node_selector(const Document& doc, NodeId id, AnchorIndex* anchors)
{
    Selector anchor{SelectorKind::Id, anchor_of(doc, id)};
    // The anchor must lead back to this very block; a borrowed heading label or a repeated one may
    // lead to another.
    if (resolve_node(doc, kNoNode, anchor, anchors) == id)
        return anchor;
    return {SelectorKind::Path, path_from_root(doc, id)};
}

Selector line_selector(std::uint32_t first, std::uint32_t last)
{
    return {SelectorKind::Line, std::to_string(first) + (first < last ? "-" + std::to_string(last) : "")};
}

std::vector<NodeId> cut_blocks(const Document& doc, NodeId id)
{
    std::vector<NodeId> blocks;
    // Stopping below the root means that each node tested has a parent, which `is_worth_a_cut`
    // reads.
    for (; id != doc.root && doc.get(id).parent != kNoNode; id = doc.get(id).parent)
        if (is_worth_a_cut(doc, doc.get(id)))
            blocks.push_back(id);
    return blocks;
}

std::string_view block_kind_name(NodeKind kind)
{
    const KindName* entry = find_kind_name(kind);
    return entry ? entry->name : "Block";
}

std::string block_title(const Document& doc, NodeId id, std::size_t max_chars)
{
    const NodeId heading = first_heading_child(doc, id);
    std::string title;
    for (const NodeView node : TreeWalk(doc, heading != kNoNode ? heading : id)) {
        append_separated(title, " ", collapse_whitespace(plain_text(node), kXmlSpaces));
        // Tested after each node, so a long block is not read to its end. With a limit of 6,
        // "Hello world" keeps "Hello ", loses the space and gains the ellipsis, which is not
        // counted in the limit.
        if (const std::string_view kept = utf8_substr(title, 0, max_chars); kept.size() < title.size())
            return concat({trimmed_right(kept, " "), kEllipsis});
    }
    return title;
}

}  // namespace quorvel

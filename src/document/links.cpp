/*
 * Finds the references that blocks make, in include sources, "about:" subjects and link or
 * citation runs, and leads a target back to the block it names. One function reads the references
 * of a single node, and both the whole collections and the backlinks kept between edits are built
 * on it, so they agree on what a reference is. The kept backlinks are collected once; after that
 * each document is compared with the copy held from the time before, and the entries of changed
 * nodes are replaced by position, which needs them sorted by node id. Functions that follow a
 * target use the caller's anchor index if given one, else they search the document.
 */
#include "document/links.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kBacklinkContextBytes = 60;
constexpr std::size_t kPreviewBytes = 80;

std::string excerpt(std::string_view text, std::size_t max_bytes)
{
    // White space is collapsed before the length is measured, so runs of blanks use up none of the
    // limit, and a text of blanks alone reads "(empty)".
    const std::string line = collapse_whitespace(text, kXmlSpaces);
    return line.empty() ? "(empty)" : elide_bytes(line, max_bytes);
}

// One node can add several edges: its own source or subject first, then its runs in reading order.
// Only links carry their `rel`; an image run with an `href` adds nothing.
void append_edges(std::vector<LinkEdge>& edges, NodeView node)
{
    const auto add = [&](LinkEdgeKind kind, std::string_view target, std::string_view rel = {}) {
        edges.push_back(
            {.node = node.id, .kind = kind, .rel = std::string(rel), .target = std::string(target)});
    };

    if (node.kind == NodeKind::Include && !node.src().empty())
        add(LinkEdgeKind::Include, node.src());
    if (node.kind == NodeKind::Message)
        if (const auto subject = strip_prefix(node.alt(), "about:"))
            add(LinkEdgeKind::About, *subject);

    for (const InlineSpan& span : node.spans) {
        if (span.href().empty())
            continue;
        if (span.kind == InlineKind::Link)
            add(LinkEdgeKind::Link, span.href(), span.rel());
        else if (span.kind == InlineKind::Cite)
            add(LinkEdgeKind::Cite, span.href());
    }
}

/// Whether an edge points at a label, rather than at a whole file or at something remote.
bool names_a_label(const LinkEdge& edge)
{
    const std::string_view target = edge.target;
    if (contains(target, "://"))
        return false;
    if (edge.kind == LinkEdgeKind::Include)
        return target.starts_with('#');
    // Without a "#", a link counts as a label only if it has neither "/" nor ".": "intro" does,
    // "intro.html" does not, and "intro.html#top" does by its fragment.
    if (edge.kind == LinkEdgeKind::Link)
        return contains(target, '#') || target.find_first_of("/.") == std::string_view::npos;
    return true;
}

// Reduces the spellings of a target to the bare label: "cite:knuth" gives "knuth", "#top" gives
// "top" and "notes.html#top" gives "top". The file part is dropped, so a link into another file
// matches by its fragment too.
std::string_view target_label(std::string_view target)
{
    consume_prefix(target, "cite:");
    consume_prefix(target, "#");
    const auto halves = split_once(target, '#');
    return halves ? halves->after : target;
}

std::string backlink_context(NodeView node)
{
    const std::string text = plain_text(node);
    // An include without text of its own is shown by its source, rather than as "(empty)".
    const bool bare_include = text.empty() && node.kind == NodeKind::Include;
    return excerpt(bare_include ? node.src().str() : text, kBacklinkContextBytes);
}

std::string own_label(NodeView node)
{
    if (node.label().empty() && is_heading_kind(node.kind))
        return collapse_whitespace(plain_text(node), kXmlSpaces);
    return node.label();
}

}  // namespace

std::string_view link_edge_kind_name(LinkEdgeKind kind)
{
    switch (kind) {
    case LinkEdgeKind::Link: return "link";
    case LinkEdgeKind::Cite: return "cite";
    case LinkEdgeKind::Include: return "include";
    case LinkEdgeKind::About: return "about";
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

std::vector<LinkEdge> collect_link_edges(const Document& doc)
{
    std::vector<LinkEdge> edges;
    for (const NodeView node : doc.nodes)
        if (node.id != kNoNode)
            append_edges(edges, node);
    return edges;
}

namespace {

/// Appends the references of one node to a label without its "#".
void append_backlinks(std::vector<BacklinkEntry>& backlinks, NodeView node, std::string_view label)
{
    std::vector<LinkEdge> edges;
    append_edges(edges, node);
    // Each matching edge makes its own entry, so a block that links twice to the label is listed
    // twice with the same context.
    for (LinkEdge& edge : edges)
        if (names_a_label(edge) && equals_ci(target_label(edge.target), label))
            backlinks.push_back({std::move(edge), backlink_context(node)});
}

/// Past this many changed nodes, an edit is followed by reading every node again.
constexpr std::size_t kMostFollowedNodes = 4096;

}  // namespace

std::vector<BacklinkEntry> collect_backlinks(const Document& doc, std::string_view label)
{
    if (label.empty())
        return {};
    consume_prefix(label, "#");

    std::vector<BacklinkEntry> backlinks;
    // The table is read in order of its indices, and an id is its index plus one, so the entries
    // come out sorted by node. `KeptBacklinks::follow_edit` searches them by halves and relies on
    // this.
    for (const NodeView node : doc.nodes)
        if (node.id != kNoNode)
            append_backlinks(backlinks, node, label);
    return backlinks;
}

namespace {

/// Puts `now` in place of the entries from `first` up to `last`, over as many of them as it has, so that the
/// entries of a block whose text alone changed move none of those after them.
void replace_entries(std::vector<BacklinkEntry>& entries, std::size_t first, std::size_t last,
                     const std::vector<BacklinkEntry>& now)
{
    // With two old entries and three new ones, two are written over and one is inserted; with two
    // old and one new, one is written over and one erased. Equal counts move nothing behind them.
    const std::size_t over = std::min(last - first, now.size());
    const auto at = entries.begin() + static_cast<std::ptrdiff_t>(first);
    std::copy_n(now.begin(), over, at);
    if (now.size() < last - first)
        entries.erase(at + static_cast<std::ptrdiff_t>(over),
                      entries.begin() + static_cast<std::ptrdiff_t>(last));
    else
        entries.insert(at + static_cast<std::ptrdiff_t>(over),
                       now.begin() + static_cast<std::ptrdiff_t>(over), now.end());
}

}  // namespace

bool KeptBacklinks::update(const Document& doc, std::string_view label, std::vector<BacklinkEntry>* shown)
{
    bool touched = false;
    // `collected_` makes the first call collect in full. `follow_edit` gives up before it changes
    // any entry, so the full collection can replace everything without undoing a partial update.
    if (!collected_ || label != label_ || !follow_edit(doc, touched, shown)) {
        entries_ = collect_backlinks(doc, label);
        touched = true;
        if (shown)
            *shown = entries_;
    }
    collected_ = true;
    label_ = std::string(label);
    // The next call compares against this copy, so it must be taken on every path, also when no
    // entry was touched.
    before_ = doc;
    return touched;
}

bool KeptBacklinks::follow_edit(const Document& doc, bool& touched, std::vector<BacklinkEntry>* shown)
{
    std::vector<NodeId> changed;
    // The callback answers false at the 4097th changed node, which ends the comparison early.
    const bool few = doc.nodes.differences(before_.nodes, [&](std::size_t index) {
        changed.push_back(static_cast<NodeId>(index + 1));
        return changed.size() <= kMostFollowedNodes;
    });
    if (!few)
        return false;
    std::string_view label = label_;
    if (label.empty())
        return true;
    consume_prefix(label, "#");
    for (const NodeId id : changed) {
        // The range is empty if the node had no entry; it then marks where new ones belong, which
        // keeps the order by id.
        const auto [first, last] = std::ranges::equal_range(entries_, id, {}, &BacklinkEntry::node);
        std::vector<BacklinkEntry> now;
        // A node that no longer reads as one leaves `now` empty, so its old entries are erased.
        if (const NodeView node = doc.get(id); node.id != kNoNode)
            append_backlinks(now, node, label);
        // Entries written over with equal ones count as touched too: they are not compared.
        touched = touched || first != last || !now.empty();
        // Offsets are taken before the replacement, which may invalidate the iterators. They serve
        // for `shown` as well, which must therefore match `entries_` entry for entry when the call
        // begins.
        const auto from = static_cast<std::size_t>(first - entries_.begin());
        const auto to = static_cast<std::size_t>(last - entries_.begin());
        replace_entries(entries_, from, to, now);
        if (shown)
            replace_entries(*shown, from, to, now);
    }
    return true;
}

std::string address_label(const Document& doc, NodeId id)
{
    std::string label = own_label(doc.get(id));
    // The fallback serves a block inside a section, which takes the name of the section's heading.
    // The answer is empty if that has neither label nor text.
    if (label.empty())
        label = own_label(doc.get(section_heading(doc, id)));
    return label;
}

NodeId resolve_transclude_local(const Document& doc, std::string_view target, AnchorIndex* anchors)
{
    // A leading "#" is taken off first, and then no other document is meant. "notes#top" keeps its
    // "#" and is refused, while "top" and "#top" both go on as "#top".
    const bool names_another_document = !consume_prefix(target, "#") && contains(target, '#');
    if (names_another_document)
        return kNoNode;
    const std::string href = concat({"#", target});
    return transclude_text_node(doc, anchors ? anchors->find_in(doc, href) : find_anchor_node(doc, href));
}

std::optional<Caret> jump_to_href(const Document& doc, std::string_view href, AnchorIndex* anchors)
{
    const NodeId node = anchors ? anchors->find_in(doc, href) : find_anchor_node(doc, href);
    if (node == kNoNode)
        return std::nullopt;
    return Caret{.node = node};
}

std::optional<std::string> link_preview_text(const Document& doc, std::string_view href, AnchorIndex* anchors)
{
    const NodeId node = anchors ? anchors->find_in(doc, href) : find_anchor_node(doc, href);
    if (node == kNoNode)
        return std::nullopt;
    // A section or a list holds its text in the blocks below it; the walk stops once a line is full.
    std::string text;
    for (const NodeView block : TreeWalk(doc, node)) {
        // At exactly 80 bytes the walk still goes on, so that a further block makes the text too
        // long and the cut at the end applies.
        if (text.size() > kPreviewBytes)
            break;
        if (!is_text_node_kind(block.kind))
            continue;
        // Blank blocks are passed over, so that no separator stands beside nothing.
        if (const std::string line = collapse_whitespace(plain_text(block), kXmlSpaces); !line.empty())
            append_separated(text, " · ", line);
    }
    if (text.empty())
        return std::nullopt;
    return elide_bytes(text, kPreviewBytes);
}

}  // namespace quorvel

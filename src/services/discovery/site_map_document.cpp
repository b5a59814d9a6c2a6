/*
 * Turns a finished `SiteTree` into a `Document`: a title, a line with the page count and sources,
 * the notes, the recently changed pages and then nested sections for the folders. The tree is only
 * read, and its nodes are reached by index, with the root at 0. The folder part recurses through
 * `emit_dir`, while the recent list scans the flat node vector. Both link a name when the node has
 * an address and write it as plain text otherwise.
 */
#include "services/discovery/site_map_document.h"

#include <algorithm>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kListedSources = 5;
constexpr std::size_t kRecentPages = 30;
// Levels stop here but nesting does not: a folder eight levels down still gets a section inside
// its parent's, with level 6.
constexpr int kDeepestLevel = 6;

void link_span(Document& doc, NodeId node, std::string_view text, std::string_view address)
{
    if (address.empty())
        doc.append_text(node, text);
    else
        doc.append_text(node, text, InlineKind::Link).set_href(address);
}

// Keeps the day of a W3C date: "2024-05-01T10:00:00Z" gives "2024-05-01". A shorter value such as
// "2024-05" comes back whole. The result is a view into the argument.
std::string_view date_part(std::string_view lastmod)
{
    return lastmod.substr(0, 10);
}

// Reads the first node, so the tree must not be empty; `site_tree_document` returns before this
// call if it is.
void append_count_line(Document& doc, const SiteTree& tree)
{
    const NodeId line = doc.create(NodeKind::Paragraph, doc.root);
    doc.append_text(line, std::to_string(tree.nodes.front().pages) + " pages on ");
    link_span(doc, line, tree.host, concat({"https://", tree.host, "/"}));
    if (tree.sources.empty())
        return;
    doc.append_text(line, " \u00B7 from ");
    const std::size_t listed = std::min(tree.sources.size(), kListedSources);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0)
            doc.append_text(line, ", ");
        link_span(doc, line, after_last(tree.sources[i], '/'), tree.sources[i]);
    }
    // With eight sources, five are linked and the line ends in " and 3 more".
    if (tree.sources.size() > kListedSources)
        doc.append_text(line,
                        concat({" and ", std::to_string(tree.sources.size() - kListedSources), " more"}));
}

/// "blog/2024/post": the names from below the root down to the node.
std::string path_below_root(const SiteTree& tree, std::int32_t index)
{
    std::string path = tree.nodes[index].name;
    // The walk stops at index 0, so the root's "/" does not get into the path of a node below it.
    // Called for the root itself, whose parent is -1, it returns "/".
    for (std::int32_t up = tree.nodes[index].parent; up > 0; up = tree.nodes[up].parent)
        path = concat({tree.nodes[up].name, "/", path});
    return path;
}

NodeId append_section(Document& doc, NodeId parent, int level)
{
    const NodeId section = doc.create(NodeKind::Section, parent);
    doc.edit(section).level = level;
    return section;
}

NodeId append_heading(Document& doc, NodeId section, int level)
{
    const NodeId heading = doc.create(NodeKind::Heading, section);
    doc.edit(heading).level = level;
    return heading;
}

void append_recently_changed(Document& doc, const SiteTree& tree)
{
    std::vector<std::int32_t> dated;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        // Folders that no entry names have no address and stay out, as do pages without a date.
        if (!tree.nodes[i].url.empty() && !tree.nodes[i].lastmod.empty())
            dated.push_back(static_cast<std::int32_t>(i));
    }
    if (dated.empty())
        return;
    // Dates are compared as text, newest first, which works for values written year first. No time
    // zone is taken into account. The stable sort keeps pages with equal values in tree order.
    std::ranges::stable_sort(dated, std::greater<>{},
                             [&](std::int32_t i) { return std::string_view(tree.nodes[i].lastmod); });
    const NodeId section = append_section(doc, doc.root, 1);
    doc.append_text(append_heading(doc, section, 1), "Recently changed");
    const NodeId list = doc.create(NodeKind::List, section);
    // The cut comes after the sort, so the 30 pages kept are those with the greatest dates.
    for (std::size_t n = 0; n < std::min(dated.size(), kRecentPages); ++n) {
        const SiteNode& node = tree.nodes[dated[n]];
        const NodeId item = doc.create(NodeKind::ListItem, list);
        doc.append_text(item, concat({date_part(node.lastmod), "  "}));
        link_span(doc, item, path_below_root(tree, dated[n]), node.url);
    }
}

/// A folder's section: its pages in one list, then its folders as sections of their own. The depth of
/// a tree is bounded, and so is this recursion.
void emit_dir(const SiteTree& tree, Document& doc, NodeId parent, std::int32_t index, int level)
{
    const SiteNode& node = tree.nodes[index];
    const NodeId section = append_section(doc, parent, level);
    const NodeId heading = append_heading(doc, section, level);
    // The root is named "/" in the tree, so its heading shows the host instead.
    link_span(doc, heading, index == 0 ? tree.host : node.name, node.url);
    // The count covers the whole subtree and includes the folder itself when it has an address of
    // its own.
    doc.append_text(heading, concat({"  (", std::to_string(node.pages), ")"}), InlineKind::Em);
    // The list is created at the first page found, so a folder that holds nothing but folders gets
    // no empty list.
    NodeId list = kNoNode;
    for (const std::int32_t child : node.children) {
        const SiteNode& page = tree.nodes[child];
        if (!page.children.empty())
            continue;
        if (list == kNoNode)
            list = doc.create(NodeKind::List, section);
        const NodeId item = doc.create(NodeKind::ListItem, list);
        link_span(doc, item, page.name, page.url);
        if (!page.lastmod.empty())
            doc.append_text(item, concat({"  ", date_part(page.lastmod)}), InlineKind::Em);
    }
    // A second pass puts the subfolders after the complete list. A child with children is handled
    // here even if it is also a page; its address then goes into its section's heading.
    for (const std::int32_t child : node.children) {
        if (!tree.nodes[child].children.empty())
            emit_dir(tree, doc, section, child, std::min(level + 1, kDeepestLevel));
    }
}

}  // namespace

Document site_tree_document(const SiteTree& tree)
{
    Document doc;
    doc.create(NodeKind::Doc);
    doc.meta.title = "Site map \u2014 " + tree.host;
    if (tree.nodes.empty())
        return doc;
    // From here on the tree has a root, which both the count line and `emit_dir` rely on.
    append_count_line(doc, tree);
    for (const std::string& note : tree.notes)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.root), note, InlineKind::Em);
    append_recently_changed(doc, tree);
    emit_dir(tree, doc, doc.root, 0, 1);
    return doc;
}

}  // namespace quorvel

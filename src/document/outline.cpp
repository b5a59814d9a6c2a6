#include "document/outline.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/text_queries.h"
#include "document/text_scanning.h"
#include "document/tree_walk.h"
#include "foundation/ascii.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// A section or titled thread whose content the outline is passing through.
struct OpenSection {
    std::size_t tree_depth = 0;
    NodeId heading = kNoNode;
};

bool is_section(const Node& node)
{
    return node.kind == NodeKind::Article || node.kind == NodeKind::Section;
}

bool is_heading(const Node& node)
{
    return is_heading_kind(node.kind);
}

bool has_section_row(const Document& doc, const Node& node)
{
    return is_section(node) || thread_title(doc, node.id) != kNoNode;
}

std::string text_or(std::string text, std::string_view fallback)
{
    return text.empty() ? std::string(fallback) : std::move(text);
}

/// A heading's own level wins over the depth at which it is nested.
int row_level(const Node& heading, std::size_t enclosing_sections)
{
    const int level = heading.level > 0 ? heading.level : static_cast<int>(enclosing_sections) + 1;
    return std::min(level, kMaxOutlineLevel);
}

/// Gives the text before the first heading a row, so that the outline can lead back to it.
void add_top_row(std::vector<OutlineEntry>& rows, const Document& doc, std::string_view fallback_title)
{
    const NodeIds& blocks = doc.get(doc.root).children;
    if (blocks.empty() || !doc.has(blocks.front()))
        return;
    const Node& first = doc.get(blocks.front());
    if (is_heading(first) || has_section_row(doc, first))
        return;
    rows.push_back({
        .node = first.id,
        .label = text_or(doc.meta.title, fallback_title.empty() ? "(top)" : fallback_title),
        .top = true,
    });
}

OutlineEntry heading_row(const Node& heading, std::size_t enclosing_sections)
{
    return {
        .node = heading.id,
        .level = row_level(heading, enclosing_sections),
        .label = text_or(plain_text(heading), "(empty header)"),
    };
}

OutlineEntry section_row(const Document& doc, const Node& section, std::size_t enclosing_sections,
                         const OutlineOptions& options)
{
    const NodeId heading =
        is_section(section) ? section_heading(doc, section.id) : thread_title(doc, section.id);
    const auto is_subsection = [&](NodeId child) { return is_section(doc.get(child)); };
    return {
        .node = heading != kNoNode ? heading : section.id,
        .section = section.id,
        .level = row_level(doc.get(heading), enclosing_sections),
        .label = text_or(plain_text(doc, heading), "(empty section)"),
        .has_subsections = is_section(section) && std::ranges::any_of(section.children, is_subsection),
        .folded = options.folded && options.folded->contains(section.id),
        .article = section.kind == NodeKind::Article,
    };
}

/// A word may run across spans, but not across blocks.
void count_block(DocumentStats& stats, const Node& block)
{
    ++stats.blocks;
    if (is_heading(block))
        ++stats.headings;

    bool after_space = true;
    for (const InlineSpan& span : block.spans) {
        stats.chars += static_cast<std::uint32_t>(span.text.length());
        stats.words += static_cast<std::uint32_t>(span.text.words(after_space));
    }
}

}  // namespace

NodeId enclosing_section(const Document& doc, NodeId id)
{
    for (; doc.has(id); id = doc.get(id).parent)
        if (is_section(doc.get(id)))
            return id;
    return kNoNode;
}

NodeId section_heading(const Document& doc, NodeId section)
{
    return is_section(doc.get(section)) ? first_heading_child(doc, section) : kNoNode;
}

int heading_rank(const Document& doc, const Node& heading)
{
    if (heading.level > 0)
        return heading.level;
    int sections = 0;
    for (NodeId id = heading.parent; doc.has(id); id = doc.get(id).parent)
        sections += is_section(doc.get(id)) ? 1 : 0;
    return std::max(sections, 1);
}

std::vector<OutlineEntry> collect_outline(const Document& doc, const OutlineOptions& options)
{
    std::vector<OutlineEntry> rows;
    add_top_row(rows, doc, options.fallback_title);

    std::vector<OpenSection> open;
    TreeWalk walk(doc, doc.root);
    for (const Node& node : walk) {
        while (!open.empty() && open.back().tree_depth >= walk.depth())
            open.pop_back();

        if (options.reader && node.kind == NodeKind::Chrome) {
            walk.skip_children();
        } else if (has_section_row(doc, node)) {
            const OutlineEntry& row = rows.emplace_back(section_row(doc, node, open.size(), options));
            open.push_back({.tree_depth = walk.depth(), .heading = row.node});
            if (row.folded)
                walk.skip_children();
        } else if (is_heading(node)) {
            const bool titles_section = !open.empty() && open.back().heading == node.id;
            if (!titles_section)
                rows.push_back(heading_row(node, open.size()));
        }
    }
    return rows;
}

bool document_has_headings(const Document& doc)
{
    return std::ranges::any_of(TreeWalk(doc, doc.root), is_heading);
}

DocumentStats document_stats(const Document& doc)
{
    DocumentStats stats;
    for (const Node& node : TreeWalk(doc, doc.root))
        if (is_text_node_kind(node.kind))
            count_block(stats, node);
    return stats;
}

DocumentStats node_text_stats(const Node& node)
{
    DocumentStats stats;
    if (is_text_node_kind(node.kind))
        count_block(stats, node);
    return stats;
}

}  // namespace quorvel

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

bool is_section(NodeView node)
{
    return node.kind == NodeKind::Article || node.kind == NodeKind::Section;
}

bool is_heading(NodeView node)
{
    return is_heading_kind(node.kind);
}

bool has_section_row(const Document& doc, NodeView node)
{
    return is_section(node) || thread_title(doc, node.id) != kNoNode;
}

std::string text_or(std::string text, std::string_view fallback)
{
    return text.empty() ? std::string(fallback) : std::move(text);
}

/// A heading's own level wins over the depth at which it is nested.
int row_level(NodeView heading, std::size_t enclosing_sections)
{
    const int level = heading.level > 0 ? heading.level : static_cast<int>(enclosing_sections) + 1;
    return std::min(level, kMaxOutlineLevel);
}

/// Gives the text before the first heading a row, so that the outline can lead back to it.
void add_top_row(std::vector<OutlineEntry>& rows, const Document& doc, std::string_view fallback_title)
{
    const NodeIdsView blocks = doc.get(doc.root).children;
    if (blocks.empty() || !doc.has(blocks.front()))
        return;
    const NodeView first = doc.get(blocks.front());
    if (is_heading(first) || has_section_row(doc, first))
        return;
    rows.push_back({
        .node = first.id,
        .label = text_or(doc.meta.title, fallback_title.empty() ? "(top)" : fallback_title),
        .top = true,
    });
}

OutlineEntry heading_row(NodeView heading, std::size_t enclosing_sections)
{
    return {
        .node = heading.id,
        .level = row_level(heading, enclosing_sections),
        .label = text_or(plain_text(heading), "(empty header)"),
    };
}

OutlineEntry section_row(const Document& doc, NodeView section, std::size_t enclosing_sections,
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
void count_block(DocumentStats& stats, NodeView block)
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

/// Whether the text before run `end` ends on a space, as `count_words` reads one, or begins the block.
bool space_before(InlineSpansView runs, std::size_t end)
{
    for (std::size_t at = end; at > 0; --at)
        if (const SpanText& text = runs[at - 1].text; !text.empty()) {
            const char last = text.back();
            bool after_space = false;
            count_words({&last, 1}, after_space);
            return after_space;
        }
    return true;
}

/// The words and characters of the runs from `from` to `to`, after text that ended as `after_space` says,
/// and the word that the first character from `to` on begins there, if it does.
struct Stretch {
    std::uint32_t words = 0;
    std::uint32_t chars = 0;
};

Stretch count_stretch(InlineSpansView runs, std::size_t from, std::size_t to, bool after_space)
{
    Stretch stretch;
    for (std::size_t at = from; at < to; ++at) {
        stretch.chars += static_cast<std::uint32_t>(runs[at].text.length());
        stretch.words += static_cast<std::uint32_t>(runs[at].text.words(after_space));
    }
    for (std::size_t at = to; at < runs.size(); ++at)
        if (const SpanText& text = runs[at].text; !text.empty()) {
            const char first = text.front();
            stretch.words += count_words({&first, 1}, after_space);
            break;
        }
    return stretch;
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

int heading_rank(const Document& doc, NodeView heading)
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
    for (const NodeView node : walk) {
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
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (is_text_node_kind(node.kind))
            count_block(stats, node);
    return stats;
}

DocumentStats node_text_stats(NodeView node)
{
    DocumentStats stats;
    if (is_text_node_kind(node.kind))
        count_block(stats, node);
    return stats;
}

DocumentStats RunsTextCount::count(NodeView node)
{
    // Runs that fill a chunk or two are read faster than any edit is found among them.
    constexpr std::size_t kLongRuns = 4 * kRunsChunk;
    if (!is_text_node_kind(node.kind) || node.spans.size() < kLongRuns)
        return node_text_stats(node);

    // Runs in chunks that the last long block counted holds too are the very same, and so count the same;
    // those between them, with the first character after them, whose word may begin or end there, are
    // counted again in both states.
    const InlineSpansView now = node.spans;
    const InlineSpansView before = runs_;
    const InlineSpans& runs = node.runs_kept();
    const std::size_t leading = runs.shared_at_start(runs_);
    const std::size_t trailing =
        std::min(runs.shared_at_end(runs_), std::min(now.size(), before.size()) - leading);
    const bool after_space = space_before(now, leading);
    const Stretch was = count_stretch(before, leading, before.size() - trailing, after_space);
    const Stretch is = count_stretch(now, leading, now.size() - trailing, after_space);
    words_ = words_ - was.words + is.words;
    chars_ = chars_ - was.chars + is.chars;
    runs_ = runs;

    DocumentStats stats{.words = words_, .chars = chars_, .blocks = 1};
    if (is_heading(node))
        ++stats.headings;
    return stats;
}

}  // namespace quorvel

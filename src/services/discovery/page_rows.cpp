/*
 * Builds the flat rows of a page panel, appending to a list that the caller owns.
 * append_page_link_rows turns the relations and canonical address gathered from the page into one
 * section. append_region_rows writes a header for each region and lets collect walk the blocks
 * below it in document order. A block with links gives rows for its links and bold words; another
 * gives one row with its whole text.
 */
#include "services/discovery/page_rows.h"

#include <utility>

#include "document/text_queries.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// A link whose text is only this has nothing readable to show, so append_link_spans uses its
// address as the label.
constexpr std::string_view kObjectText = "\xEF\xBF\xBC";

bool is_heading(NodeKind kind)
{
    return kind == NodeKind::NumberedHeading || kind == NodeKind::Heading;
}

// Label and address are copied into the row, so callers may pass views of temporary strings.
void append_row(std::vector<PageRow>& rows, PageRowKind kind, int depth, std::string_view label,
                std::string_view href = {})
{
    rows.push_back({kind, depth, std::string(label), std::string(href)});
}

/// The links of a block, with its bold words: "Topics:" labels the links that follow it.
void append_link_spans(NodeView node, int depth, std::vector<PageRow>& rows)
{
    for (const InlineSpan& span : node.spans) {
        const std::string_view text = trimmed(span.text);
        if (span.kind == InlineKind::Link && !span.href().empty()) {
            const bool bare = text.empty() || text == kObjectText;
            append_row(rows, PageRowKind::Link, depth, bare ? span.href().view() : text, span.href());
        } else if (span.kind == InlineKind::Strong && !text.empty()) {
            // Bold text ending in a colon becomes a label without it, and a colon alone gives no
            // row. Other bold text stays a text row. Plain text between the links is left out.
            if (const auto title = strip_suffix(text, ":")) {
                if (const std::string_view label = trimmed(*title); !label.empty())
                    append_row(rows, PageRowKind::Label, depth, label);
            } else {
                append_row(rows, PageRowKind::Text, depth, text);
            }
        }
    }
}

void append_node_rows(const Document& doc, NodeView node, int depth, std::vector<PageRow>& rows)
{
    if (node.spans.empty())
        return;
    // A link without an address does not count, so a block that has only such links is shown as
    // text.
    const bool has_link = std::ranges::any_of(node.spans, [](const InlineSpan& span) {
        return span.kind == InlineKind::Link && !span.href().empty();
    });
    if (has_link) {
        append_link_spans(node, depth, rows);
        return;
    }
    const std::string text = plain_text(doc, node.id);
    if (const std::string_view label = trimmed(text); !label.empty())
        append_row(rows, is_heading(node.kind) ? PageRowKind::Label : PageRowKind::Text, depth, label);
}

/// The rows of a block and all below it, walked with a stack of our own: a page can nest deeply.
void collect(const Document& doc, NodeId id, int depth, std::vector<PageRow>& rows)
{
    std::vector<std::pair<NodeId, int>> pending{{id, depth}};
    // The limit counts the rows already in the list, earlier sections included. It is checked
    // between blocks, so a block with many links can run past it.
    while (!pending.empty() && rows.size() < kMaxRegionRows) {
        // This has to be a copy, since pop_back destroys the element; a reference would dangle.
        const auto [next, level] = pending.back();
        pending.pop_back();
        if (!doc.has(next))
            continue;
        const NodeView node = doc.get(next);
        append_node_rows(doc, node, level, rows);
        // Only a list indents what is below it: an entry of a list within a list has depth 2.
        const int inner = node.kind == NodeKind::List ? level + 1 : level;
        // Children are pushed last to first, so that the first is popped next and the rows keep
        // document order.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.emplace_back(*child, inner);
    }
}

// Changes only a first byte from a to z; a word that begins with another character stays as it is.
std::string capitalised(std::string_view word)
{
    std::string text(word);
    if (!text.empty() && is_ascii_lower(text[0]))
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

void append_page_link_rows(const PageLinks& links, std::string_view address, std::vector<PageRow>& rows)
{
    // The comparison is exact, so even a trailing slash makes the canonical address worth a row.
    const bool canonical_due = !links.canonical.empty() && links.canonical != address;
    if (!canonical_due && links.relations.empty())
        return;
    append_row(rows, PageRowKind::Header, 0, "Page links");
    for (const PageRelation& relation : links.relations) {
        // The title follows the label: "Next page: Chapter 2".
        std::string label(page_relation_label(relation.rel));
        if (!relation.title.empty())
            label += concat({": ", relation.title});
        append_row(rows, PageRowKind::Link, 0, label, relation.href);
    }
    if (canonical_due)
        append_row(rows, PageRowKind::Link, 0, "Canonical address", links.canonical);
}

void append_region_rows(const Document& doc, const std::vector<NodeId>& regions, std::vector<PageRow>& rows)
{
    for (const NodeId region : regions) {
        const NodeView node = doc.get(region);
        // Remembers where the header goes. If the list has grown by no more than that header, the
        // region gave nothing and the header is removed. This also happens to regions that follow
        // once the row limit is reached.
        const std::size_t header = rows.size();
        append_row(rows, PageRowKind::Header, 0, capitalised(node.summary()));
        for (const NodeId child : node.children)
            collect(doc, child, 0, rows);
        if (rows.size() == header + 1)
            rows.pop_back();
    }
}

}  // namespace quorvel

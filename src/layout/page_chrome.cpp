/*
 * Finds the chrome regions of a document, words the notice for those hidden, and decides which are
 * plain enough for a panel. The list comes from a walk of the tree, while `PageKindCounting` folds
 * the same count and a few flags up from children to parents: `own` is a node's value by itself,
 * `add` merges one child into it. Both leave out chrome nested in chrome.
 */
#include "layout/page_chrome.h"

#include <algorithm>
#include <string_view>

#include "document/kinds.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxLabels = 4;

bool needs_the_page(NodeKind kind)
{
    return kind == NodeKind::Columns || kind == NodeKind::CodeBlock || kind == NodeKind::Table ||
           kind == NodeKind::Collection;
}

/// The first distinct labels, and an ellipsis for any more.
std::vector<std::string_view> region_labels(const Document& doc, std::span<const NodeId> regions)
{
    std::vector<std::string_view> labels;
    for (NodeId id : regions) {
        const std::string_view label = doc.get(id).summary();
        // Repeats are dropped before the limit is tested, so a fifth region with a label already
        // listed brings no ellipsis; a fifth distinct label does, and ends the search.
        if (label.empty() || std::ranges::find(labels, label) != labels.end())
            continue;
        if (labels.size() == kMaxLabels) {
            labels.push_back(kEllipsis);
            break;
        }
        labels.push_back(label);
    }
    return labels;
}

}  // namespace

std::vector<NodeId> chrome_regions(const Document& doc)
{
    std::vector<NodeId> regions;
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        if (node.kind == NodeKind::Chrome) {
            regions.push_back(node.id);
            walk.skip_children();
        }
    }
    return regions;
}

PageKinds PageKindCounting::own(const NodeView& node)
{
    return {.chrome_regions = node.kind == NodeKind::Chrome ? 1 : 0,
            .headings = is_heading_kind(node.kind),
            .messages = node.kind == NodeKind::Thread || node.kind == NodeKind::Message,
            .summary = node.kind == NodeKind::Summary};
}

void PageKindCounting::add(PageKinds& sum, const NodeView& parent, const PageKinds& child)
{
    // Only the outermost chrome counts as a region.
    if (parent.kind != NodeKind::Chrome)
        sum.chrome_regions += child.chrome_regions;
    sum.headings |= child.headings;
    sum.messages |= child.messages;
    // `summary` is not passed up, so a stretch counts only where the summary is its direct child,
    // not one deeper down.
    sum.two_body_stretches |= child.two_body_stretches || (parent.kind == NodeKind::Stretch && child.summary);
}

bool margin_chrome(const Document& doc, const NodeView& node)
{
    if (node.kind != NodeKind::Chrome || !is_one_of(node.summary(), {"navigation", "sidebar", "related"}))
        return false;
    for (const NodeView inner : TreeWalk(doc, node.id)) {
        if (needs_the_page(inner.kind))
            return false;
    }
    return true;
}

std::string chrome_hidden_text(const Document& doc, std::span<const NodeId> regions)
{
    if (regions.empty())
        return {};
    // Counts every region, though labels are merged: two "navigation" and one "footer" give "3
    // parts of the page hidden (navigation, footer)".
    std::string text = regions.size() == 1 ? "1 part of the page hidden"
                                           : std::to_string(regions.size()) + " parts of the page hidden";
    if (const auto labels = region_labels(doc, regions); !labels.empty())
        text += " (" + join(labels, ", ") + ")";
    return text;
}

}  // namespace quorvel

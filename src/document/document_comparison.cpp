#include "document/document_comparison.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "document/tree_walk.h"

namespace quorvel {
namespace {

/// Whether the node can be followed up to the root, each parent listing it as a child. A false answer
/// proves nothing: a parent that lost track of a child makes a node in the tree look outside it.
bool reaches_root(const Document& doc, NodeId id)
{
    for (NodeId at = id;;) {
        if (at == doc.root)
            return true;
        const NodeId parent = doc.get(at).parent;
        if (parent == kNoNode || parent == at || !doc.has(parent) ||
            !position_of(doc.get(parent).children, at))
            return false;
        at = parent;
        if (at == id)
            return false;
    }
}

/// Whether the runs of two nodes are alike, as `same` tells of each pair, the runs first compared by their
/// bytes, which tells a block of millions of runs from its copy in the time of a copy, and the rest of the
/// nodes as `==` tells.
template <typename Same>
bool same_node_by(NodeView a, NodeView b, Same same)
{
    const std::size_t runs = a.spans.size();
    if (runs != b.spans.size())
        return false;
    const InlineSpansView a_runs = a.spans;
    const InlineSpansView b_runs = b.spans;
    for (std::size_t at = 0; at < runs; ++at) {
        at += identical_runs_at_start(a_runs.subspan(at), b_runs.subspan(at));
        if (at < runs && !same(a_runs[at], b_runs[at]))
            return false;
    }
    static_assert(sizeof(Node) == 64, "a field of a node that is added is compared here");
    return a.id == b.id && a.parent == b.parent && a.kind == b.kind && a.expanded == b.expanded &&
           a.level == b.level && a.children == b.children && a.attributes == b.attributes;
}

bool same_node(NodeView a, NodeView b)
{
    return same_node_by(a, b, std::equal_to<>{});
}

/// Compares the trees node by node from the root, reading only the nodes whose stamps differ.
bool same_tree_walked(const Document& a, const Document& b)
{
    std::vector<NodeId> pending{a.root};
    // Two trees that are equal so far list the same children, so a walk of one covers both.
    std::vector<bool> seen(std::max(a.nodes.size(), b.nodes.size()) + 1);
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        if (a.has(id) != b.has(id))
            return false;
        if (!b.has(id) || seen[id])
            continue;
        seen[id] = true;
        if (a.stamp(id) != b.stamp(id) && !same_node(a.get(id), b.get(id)))
            return false;
        const NodeIdsView children = b.get(id).children;
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return true;
}

/// Runs compared at once before one at a time: enough that a call compares a few kilobytes.
constexpr std::size_t kRunsCompared = 64;

bool same_bytes(const InlineSpan* a, const InlineSpan* b, std::size_t count)
{
    return std::memcmp(static_cast<const void*>(a), static_cast<const void*>(b),
                       count * sizeof(InlineSpan)) == 0;
}

}  // namespace

std::size_t identical_runs_at_start(InlineSpansView a, InlineSpansView b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t alike = 0;
    while (alike < common) {
        // The runs in the chunks that both hold are alike without a look at their bytes; the others are
        // compared a stretch at a time of those that lie together on both sides.
        alike +=
            std::min(InlineSpansView::shared_at_start(a.subspan(alike), b.subspan(alike)), common - alike);
        if (alike == common)
            break;
        const std::span<const InlineSpan> mine = a.row_from(alike);
        const std::span<const InlineSpan> others = b.row_from(alike);
        const std::size_t together = std::min({mine.size(), others.size(), common - alike});
        if (mine.data() == others.data()) {
            alike += together;
            continue;
        }
        std::size_t at = 0;
        while (at + kRunsCompared <= together && same_bytes(&mine[at], &others[at], kRunsCompared))
            at += kRunsCompared;
        while (at < together && same_bytes(&mine[at], &others[at], 1))
            ++at;
        alike += at;
        if (at < together)
            break;
    }
    return alike;
}

std::size_t identical_runs_at_end(InlineSpansView a, InlineSpansView b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t alike = 0;
    while (alike < common) {
        alike +=
            std::min(InlineSpansView::shared_at_end(a.first(a.size() - alike), b.first(b.size() - alike)),
                     common - alike);
        if (alike == common)
            break;
        const std::span<const InlineSpan> mine = a.row_before(a.size() - alike);
        const std::span<const InlineSpan> others = b.row_before(b.size() - alike);
        const std::size_t together = std::min({mine.size(), others.size(), common - alike});
        const InlineSpan* const mine_end = mine.data() + mine.size();
        const InlineSpan* const others_end = others.data() + others.size();
        if (mine_end == others_end) {
            alike += together;
            continue;
        }
        std::size_t at = 0;
        while (at + kRunsCompared <= together &&
               same_bytes(mine_end - at - kRunsCompared, others_end - at - kRunsCompared, kRunsCompared))
            at += kRunsCompared;
        while (at < together && same_bytes(mine_end - at - 1, others_end - at - 1, 1))
            ++at;
        alike += at;
        if (at < together)
            break;
    }
    return alike;
}

bool same_tree(const Document& a, const Document& b)
{
    if (a.root != b.root || a.plain_lines != b.plain_lines || a.meta != b.meta)
        return false;
    bool unsure = false;
    const bool differs = !a.nodes.differences(b.nodes, [&](std::size_t index) {
        const NodeId id = index + 1;
        if (a.has(id) && b.has(id) && same_node(a.get(id), b.get(id)))
            return true;
        // A node that changed counts when either tree holds it; one that neither tree is seen to hold may
        // have been taken out, or may hang from a parent that lost track of it.
        if ((a.has(id) && reaches_root(a, id)) || (b.has(id) && reaches_root(b, id)))
            return false;
        unsure = true;
        return true;
    });
    if (differs)
        return false;
    return !unsure || same_tree_walked(a, b);
}

namespace {

/// Whether a node is as it was but for the text of its runs. The runs that the edit left, in the chunks
/// that the two share or byte for byte, are stepped over unread.
bool same_but_text(NodeView now, NodeView then)
{
    static_assert(sizeof(InlineSpan) == 32, "a field of a run that is added is compared here");
    return same_node_by(now, then, [](const InlineSpan& a, const InlineSpan& b) {
        return a.kind == b.kind && a.role == b.role && a.marks == b.marks && a.display == b.display &&
               a.width == b.width && a.height == b.height && a.attributes == b.attributes;
    });
}

}  // namespace

std::optional<std::vector<NodeId>> text_changes(const Document& doc, const Document& before, std::size_t most)
{
    if (doc.root != before.root || doc.meta != before.meta || doc.plain_lines != before.plain_lines ||
        doc.notices != before.notices)
        return std::nullopt;
    std::vector<NodeId> changed;
    const bool few = doc.nodes.differences(before.nodes, [&](std::size_t index) {
        changed.push_back(static_cast<NodeId>(index + 1));
        return changed.size() <= most;
    });
    const auto only_text = [&](NodeId id) {
        return doc.get(id).id == id && before.get(id).id == id && same_but_text(doc.get(id), before.get(id));
    };
    if (!few || !std::ranges::all_of(changed, only_text))
        return std::nullopt;
    return changed;
}

}  // namespace quorvel

#include "layout/engine/counted_texts.h"

#include <algorithm>

#include "layout/views_kept.h"

namespace quorvel::flow {
namespace {

/// How far up from a node the block of the root's flow that holds it is looked for.
constexpr int kMostLevels = 256;

}  // namespace

NodeId block_of_flow(const Document& doc, NodeId id)
{
    for (int level = 0; level < kMostLevels && doc.has(id); ++level) {
        const NodeId parent = doc.get(id).parent;
        if (parent == doc.root || parent == kNoNode)
            return id;
        id = parent;
    }
    return kNoNode;
}

void CountedTexts::begin_pass(const Document& doc, std::uint32_t view)
{
    OfView& of_view = latest_view(views_, view, kViewsKept);
    // A view that kept nothing needs no account of what changed, which for a table it has not seen would be
    // every node.
    if (of_view.counts.empty()) {
        of_view.seen.table = doc.nodes;
        return;
    }
    // A node that changed changes what the block of the flow that holds it counts, as does one taken out of
    // it, whose parent changed with it.
    doc.nodes.catch_up(of_view.seen, [&](std::size_t index) {
        if (of_view.counts.empty())
            return;
        of_view.counts.erase(block_of_flow(doc, static_cast<NodeId>(index + 1)));
    });
}

const TextCounts* CountedTexts::find(NodeId block, double letters_per_line) const
{
    if (views_.empty())
        return nullptr;
    const auto& counts = views_.back().counts;
    const auto found = counts.find(block);
    return found != counts.end() && found->second.letters_per_line == letters_per_line ? &found->second
                                                                                       : nullptr;
}

TextCounts* CountedTexts::find(NodeId block)
{
    if (views_.empty())
        return nullptr;
    auto& counts = views_.back().counts;
    const auto found = counts.find(block);
    return found != counts.end() ? &found->second : nullptr;
}

void CountedTexts::keep(NodeId block, const TextCounts& counts)
{
    if (!views_.empty())
        views_.back().counts.insert_or_assign(block, counts);
}

std::optional<double> CountedTexts::line_height(double width, double em) const
{
    if (views_.empty() || views_.back().line_width_and_em != std::pair(width, em))
        return std::nullopt;
    return views_.back().line_height;
}

void CountedTexts::keep_line_height(double width, double em, double height)
{
    if (views_.empty())
        return;
    views_.back().line_width_and_em = {width, em};
    views_.back().line_height = height;
}

void CountedTexts::forget_view(std::uint32_t view)
{
    if (const auto found = std::ranges::find(views_, view, &OfView::view); found != views_.end())
        views_.erase(found);
}

}  // namespace quorvel::flow

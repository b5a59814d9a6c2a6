#include "editing/caret_carrying.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/text_queries.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The nodes that the change wrote, made or took out.
using ChangedNodes = std::unordered_set<NodeId>;

/// Stands between the texts of two blocks in a stream; no character decodes to it.
constexpr char32_t kBlockEdge = 0x110000;

/// The texts of a run of neighbouring blocks, in document order and one after the other.
struct TextStream {
    struct Block {
        NodeId node = kNoNode;
        std::size_t start = 0;  ///< Where its text begins in the stream.
    };

    std::u32string text;
    std::vector<Block> blocks;
};

ChangedNodes changed_nodes(const DocumentChange& change)
{
    ChangedNodes changed;
    change.after.nodes.differences(change.before.nodes, [&](std::size_t index) {
        changed.insert(static_cast<NodeId>(index + 1));
        return true;
    });
    return changed;
}

/// The block and the changed text blocks next to it on either side, in document order.
std::vector<NodeId> changed_run(const Document& doc, NodeId block, const ChangedNodes& changed)
{
    std::vector<NodeId> before;
    for (NodeId id = block;;) {
        id = previous_text_node(doc, id);
        if (id == kNoNode || !changed.contains(id))
            break;
        before.push_back(id);
    }
    std::vector<NodeId> run(before.rbegin(), before.rend());
    run.push_back(block);
    for (NodeId id = block;;) {
        id = next_text_node(doc, id);
        if (id == kNoNode || !changed.contains(id))
            break;
        run.push_back(id);
    }
    return run;
}

TextStream stream_of(const Document& doc, const std::vector<NodeId>& run)
{
    TextStream stream;
    for (const NodeId id : run) {
        if (!stream.blocks.empty())
            stream.text.push_back(kBlockEdge);
        stream.blocks.push_back({id, stream.text.size()});
        for (const InlineSpan& span : doc.get(id).spans)
            stream.text += utf8_code_points(span.text);
    }
    return stream;
}

/// How far into its block's text a caret stands.
std::size_t offset_in_block(const Document& doc, Caret caret)
{
    const InlineSpansView spans = doc.get(caret.node).spans;
    std::size_t offset = 0;
    for (std::uint32_t span = 0; span < spans.size() && span < caret.span; ++span)
        offset += span_length(spans[span]);
    if (caret.span < spans.size())
        offset += std::min(caret.offset, span_length(spans[caret.span]));
    return offset;
}

std::optional<std::size_t> place_in(const TextStream& stream, const Document& doc, Caret caret)
{
    const auto block = std::ranges::find(stream.blocks, caret.node, &TextStream::Block::node);
    if (block == stream.blocks.end())
        return std::nullopt;
    return block->start + offset_in_block(doc, caret);
}

/// The caret at a place in a stream. Where the place is both the end of one span and the start of the
/// next, `enter_next_span` chooses the second.
Caret caret_at(const TextStream& stream, const Document& doc, std::size_t place, bool enter_next_span)
{
    const auto block = std::ranges::upper_bound(stream.blocks, place, {}, &TextStream::Block::start) - 1;
    const NodeView node = doc.get(block->node);
    std::size_t offset = place - block->start;
    for (std::uint32_t span = 0; span < node.spans.size(); ++span) {
        const std::size_t length = span_length(node.spans[span]);
        const bool may_enter_next = enter_next_span && span + 1 < node.spans.size();
        if (offset < length || (offset == length && !may_enter_next))
            return {block->node, span, static_cast<std::uint32_t>(offset)};
        offset -= length;
    }
    return caret_at_end(node);
}

/// Where the texts of the two streams part: the first place where they differ, and how much they share at
/// their ends after it.
struct Difference {
    std::size_t start = 0;
    std::size_t shared_end = 0;
};

Difference parting_from(const TextStream& before, const TextStream& after, std::size_t start)
{
    const std::size_t shorter = std::min(before.text.size(), after.text.size());
    std::size_t shared_end = 0;
    while (shared_end < shorter - start &&
           before.text[before.text.size() - 1 - shared_end] == after.text[after.text.size() - 1 - shared_end])
        ++shared_end;
    return {start, shared_end};
}

/// The texts alone cannot tell which of a run of equal letters a change took out or put in. Where the editing
/// view's selection stood before that run, the change is taken to be there, as long as it still changes as
/// little text.
Difference difference(const TextStream& before, const TextStream& after, std::size_t start_at_most)
{
    const auto first = std::ranges::mismatch(before.text, after.text).in1;
    const Difference widest =
        parting_from(before, after, static_cast<std::size_t>(first - before.text.begin()));
    if (start_at_most >= widest.start)
        return widest;
    const Difference earliest = parting_from(before, after, start_at_most);
    return earliest.start + earliest.shared_end == widest.start + widest.shared_end ? earliest : widest;
}

/// Where the editing view's own selection puts the start of the change at the latest.
std::size_t change_start_at_most(const DocumentChange& change, const TextStream& before,
                                 const TextStream& after)
{
    std::size_t bound = std::max(before.text.size(), after.text.size());
    for (const Caret caret : {change.selection_before.anchor, change.selection_before.active})
        if (const std::optional<std::size_t> place = place_in(before, change.before, caret))
            bound = std::min(bound, *place);
    for (const Caret caret : {change.selection_after.anchor, change.selection_after.active})
        if (const std::optional<std::size_t> place = place_in(after, change.after, caret))
            bound = std::min(bound, *place);
    return bound;
}

class Carrier {
public:
    explicit Carrier(const DocumentChange& change) : change_(change), changed_(changed_nodes(change)) {}

    Caret carry(Caret caret) const
    {
        const bool changed = changed_.contains(caret.node);
        if (!changed && is_caret_in_tree(change_.after, caret))
            return caret;
        if (!changed || !is_caret_in_tree(change_.before, caret))
            return change_.selection_after.active;

        const std::vector<NodeId> run_before = changed_run(change_.before, caret.node, changed_);
        const auto kept = std::ranges::find_if(
            run_before, [&](NodeId id) { return is_caret_in_tree(change_.after, {.node = id}); });
        const NodeId anchor = kept != run_before.end() ? *kept : change_.selection_after.active.node;
        if (!is_caret_in_tree(change_.after, {.node = anchor}))
            return change_.selection_after.active;

        const TextStream before = stream_of(change_.before, run_before);
        const TextStream after = stream_of(change_.after, changed_run(change_.after, anchor, changed_));
        const Difference parting = difference(before, after, change_start_at_most(change_, before, after));
        const std::size_t place = *place_in(before, change_.before, caret);
        const std::size_t shared_end_starts = before.text.size() - parting.shared_end;
        const bool at_span_start = caret.offset == 0 && caret.span > 0;
        // Text put in right where the caret stands went into the span before it, unless the caret named the
        // very span that the editing view typed into.
        const bool behind_insertion = place == parting.start && place == shared_end_starts && at_span_start &&
                                      caret != change_.selection_before.active;
        const std::size_t carried = place <= parting.start && !behind_insertion ? place
                                    : place < shared_end_starts
                                        ? parting.start
                                        : place + after.text.size() - before.text.size();
        return caret_at(after, change_.after, carried, at_span_start);
    }

private:
    const DocumentChange& change_;
    ChangedNodes changed_;
};

}  // namespace

void carry_selections(const DocumentChange& change, std::span<Selection* const> selections)
{
    if (selections.empty())
        return;
    const Carrier carrier(change);
    for (Selection* const selection : selections) {
        selection->anchor = carrier.carry(selection->anchor);
        selection->active = carrier.carry(selection->active);
    }
}

}  // namespace quorvel

#include "document/line_index.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "document/text_queries.h"
#include "document/tree_walk.h"

namespace quorvel {
namespace {

/// From the last line of a block, over the empty line, to the first of the next.
constexpr std::uint32_t kBlockStride = 2;

std::uint32_t stride_of(NodeView block)
{
    return line_feeds(block) + kBlockStride;
}

}  // namespace

std::uint32_t line_feeds(NodeView block)
{
    std::uint32_t count = 0;
    for (const InlineSpan& span : block.spans)
        count += static_cast<std::uint32_t>(std::ranges::count(std::string_view(span.text), '\n'));
    return count;
}

void LineIndex::catch_up(const Document& doc)
{
    changed_.clear();
    doc.nodes.catch_up(seen_, [this](std::size_t index) { changed_.push_back(index); });
    const bool same_tree = found_ && doc.root == root_ && place_.size() == doc.nodes.size();
    if (same_tree && (changed_.empty() || recount_blocks(doc, changed_)))
        return;
    find_blocks(doc);
}

void LineIndex::find_blocks(const Document& doc)
{
    found_ = true;
    root_ = doc.root;
    shared_blocks_ = false;
    blocks_.clear();
    strides_.clear();
    holds_others_.clear();
    place_.assign(doc.nodes.size(), kNotABlock);
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (!is_text_node_kind(node.kind))
            continue;
        std::uint32_t& place = place_[node.id - 1];
        if (place != kNotABlock)
            shared_blocks_ = true;
        else
            place = static_cast<std::uint32_t>(blocks_.size());
        blocks_.push_back(node.id);
        strides_.push_back(stride_of(node));
        holds_others_.push_back(!node.children.empty());
    }
    // Each entry of the tree sums the run of strides that ends at it, as long as its place's lowest bit.
    sums_ = strides_;
    for (std::size_t index = 1; index <= sums_.size(); ++index)
        if (const std::size_t above = index + (index & (~index + 1)); above <= sums_.size())
            sums_[above - 1] += sums_[index - 1];
}

bool LineIndex::recount_blocks(const Document& doc, const std::vector<std::size_t>& changed)
{
    if (shared_blocks_)
        return false;
    // A node that is not a block, or a block that holds others, may have moved blocks by its change; so may
    // a block that does now. Only the text of childless blocks that stayed blocks is counted again.
    for (const std::size_t index : changed) {
        const std::uint32_t place = place_[index];
        const NodeView node = doc.nodes[index];
        if (place == kNotABlock || holds_others_[place] || !node.children.empty() ||
            !is_text_node_kind(node.kind))
            return false;
    }
    for (const std::size_t index : changed) {
        const std::uint32_t place = place_[index];
        const std::uint32_t stride = stride_of(doc.nodes[index]);
        add(place, stride - strides_[place]);
        strides_[place] = stride;
    }
    return true;
}

void LineIndex::add(std::size_t index, std::uint32_t amount)
{
    // Unsigned sums wrap, so adding the difference of two strides takes one away as well as adds one.
    for (std::size_t at = index + 1; at <= sums_.size(); at += at & (~at + 1))
        sums_[at - 1] += amount;
}

std::uint32_t LineIndex::lines_before(std::size_t index) const
{
    std::uint32_t sum = 0;
    for (std::size_t at = index; at > 0; at &= at - 1)
        sum += sums_[at - 1];
    return sum;
}

std::optional<std::size_t> LineIndex::place_of(NodeId id) const
{
    if (id == kNoNode || id > place_.size() || place_[id - 1] == kNotABlock)
        return std::nullopt;
    return place_[id - 1];
}

std::size_t LineIndex::first_reaching(std::uint32_t line) const
{
    // The last line of the block at place i is the sum of the first i + 1 strides less one, so the block
    // sought ends the shortest run of strides whose sum passes `line`: the tree is descended to the longest
    // run whose sum does not.
    std::size_t at = 0;
    std::uint32_t sum = 0;
    for (std::size_t step = std::bit_floor(sums_.size()); step > 0; step >>= 1) {
        if (at + step <= sums_.size() && sum + sums_[at + step - 1] <= line) {
            at += step;
            sum += sums_[at - 1];
        }
    }
    return at;
}

}  // namespace quorvel

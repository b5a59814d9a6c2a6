/*
 * Gives equal block texts equal numbers, so that two sides can be compared without comparing
 * strings. `update` first tries to follow the edit through the nodes that differ from the document
 * remembered, and walks the tree where that fails. Both ways go through `read`, which exchanges a
 * block's token when its stamp is new and so keeps the use counts of the vocabulary in step.
 */
#include "editing/diff_side_tokens.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "document/text_queries.h"
#include "document/tree_walk.h"

namespace quorvel::diff {
namespace {

/// The most nodes that an edit may change for a side to follow it block by block rather than walk the
/// document again.
constexpr std::size_t kMostFollowedNodes = 4096;

}  // namespace

DiffToken SharedVocabulary::take(std::string text)
{
    const auto [found, added] = entries_.try_emplace(std::move(text), DiffToken{0});
    if (added) {
        found->second = free_.empty() ? static_cast<DiffToken>(uses_.size()) : free_.back();
        if (free_.empty()) {
            uses_.push_back({});
        } else {
            free_.pop_back();
        }
        uses_[found->second] = {&found->first, 0};
    }
    ++uses_[found->second].count;
    return found->second;
}

void SharedVocabulary::give_back(DiffToken token)
{
    Use& use = uses_[token];
    if (--use.count > 0)
        return;
    // Copied, because `use.text` points at the key that the erasure destroys.
    const std::string text = *use.text;
    entries_.erase(text);
    use = {};
    free_.push_back(token);
}

bool SideTokens::update(const Document& doc, SharedVocabulary& vocabulary)
{
    replaced_.clear();
    edited_.clear();
    followed_ = follow_text_edits(doc, vocabulary);
    if (!followed_)
        read_all(doc, vocabulary);
    // Must come after the following above, which compares `doc` with the document remembered here.
    before_ = doc;
    return followed_;
}

SideTokens::Kept& SideTokens::kept(NodeId id)
{
    if (kept_.size() < id)
        kept_.resize(id);
    return kept_[id - 1];
}

DiffToken SideTokens::read(const Document& doc, NodeId id, SharedVocabulary& vocabulary)
{
    Kept& block = kept(id);
    if (const Stamp stamp = doc.stamp(id); block.stamp == 0 || block.stamp != stamp) {
        // Taken before the old token is given back: a lone block whose text stayed goes from one
        // use to two and back, keeping its token, and a changed text cannot receive the very
        // number it replaces, which would look like no change.
        const DiffToken token = vocabulary.take(plain_text(doc, id));
        if (block.stamp != 0)
            vocabulary.give_back(block.token);
        block.stamp = stamp;
        block.token = token;
    }
    return block.token;
}

void SideTokens::read_all(const Document& doc, SharedVocabulary& vocabulary)
{
    // Blocks that left must not point into the new list. Their stamp and token stay, so one that
    // returns with the same stamp is not read again.
    for (const NodeId id : blocks_)
        kept(id).position = kNoPosition;
    blocks_ = text_nodes(doc, doc.root);
    tokens_.clear();
    tokens_.reserve(blocks_.size());
    for (const NodeId id : blocks_) {
        kept(id).position = static_cast<std::uint32_t>(tokens_.size());
        tokens_.push_back(read(doc, id, vocabulary));
    }
}

bool SideTokens::follow_text_edits(const Document& doc, SharedVocabulary& vocabulary)
{
    if (doc.root != before_.root || blocks_.empty())
        return false;
    std::vector<NodeId> changed;
    const bool few = doc.nodes.differences(before_.nodes, [&](std::size_t index) {
        changed.push_back(static_cast<NodeId>(index + 1));
        return changed.size() <= kMostFollowedNodes;
    });
    const auto same_shape = [&](NodeId id) {
        const NodeView now = doc.get(id);
        const NodeView then = before_.get(id);
        return now.id == id && then.id == id && now.children == then.children &&
               now.spans.empty() == then.spans.empty() &&
               is_text_node_kind(now.kind) == is_text_node_kind(then.kind);
    };
    // Nothing kept has been altered up to here, so the full walk can still start from it.
    if (!few || !std::ranges::all_of(changed, same_shape))
        return false;
    edited_ = changed;
    for (const NodeId id : changed)
        if (const std::uint32_t position = kept(id).position; position != kNoPosition) {
            tokens_[position] = read(doc, id, vocabulary);
            replaced_.push_back(position);
        }
    return true;
}

}  // namespace quorvel::diff

/*
 * Finds the text blocks, and on request the words, that differ between two documents, and places
 * changed blocks on an overview strip. A comparison brings the tokens of both sides up to date,
 * aligns them to find the changed blocks, and then pairs those blocks to mark words, each stage
 * using what the one before left. A single comparison takes the same path with state made for that
 * call. Overview positions come either from a fresh walk or from line numbers remembered while the
 * tree keeps its shape.
 */
#include "editing/diff_marks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "document/tree_walk.h"
#include "editing/alignment.h"
#include "editing/diff_pairs.h"
#include "editing/diff_side_tokens.h"
#include "editing/diff_words.h"

namespace quorvel {
namespace {

using diff::SideTokens;

void mark_blocks(const SideTokens& old_side, const SideTokens& new_side, KeptAlignment& alignment,
                 DiffMarks& marks)
{
    // The alignment gives positions in the token lists, which are looked up among the blocks, so
    // `tokens()` and `blocks()` must run in parallel.
    const Unaligned& unaligned =
        alignment.align(old_side.tokens(), new_side.tokens(), old_side.replaced(), new_side.replaced());
    diff::append_picked(marks.old_side.changed, old_side.blocks(), unaligned.in_old);
    diff::append_picked(marks.new_side.changed, new_side.blocks(), unaligned.in_new);
}

}  // namespace

struct KeptComparison::Kept {
    // Both sides share it, since blocks can be matched across documents only if equal text gets
    // equal tokens.
    diff::SharedVocabulary vocabulary;
    SideTokens old_side;
    SideTokens new_side;
    KeptAlignment alignment;
    diff::KeptWords words;
    diff::KeptPairs pairs;
    /// Whether the comparison before marked words, so that the words kept are those of the documents that
    /// the sides' updates compare with.
    bool words_before = false;
};

KeptComparison::KeptComparison() : kept_(std::make_unique<Kept>()) {}
KeptComparison::KeptComparison(KeptComparison&&) noexcept = default;
KeptComparison& KeptComparison::operator=(KeptComparison&&) noexcept = default;
// The destructor and the moves are defaulted here, where `Kept` is complete, as the unique pointer
// needs that to delete it. An object moved from holds no `Kept` and must be assigned to before it
// compares again.
KeptComparison::~KeptComparison() = default;

DiffMarks KeptComparison::compare(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    DiffMarks marks;
    shapes_kept_ = {.old_doc = kept_->old_side.update(old_doc, kept_->vocabulary),
                    .new_doc = kept_->new_side.update(new_doc, kept_->vocabulary)};
    mark_blocks(kept_->old_side, kept_->new_side, kept_->alignment, marks);
    redone_ = {.whole_alignment = !kept_->alignment.followed()};
    if (detail == DiffDetail::Words) {
        const auto edited = [&](const SideTokens& side) {
            // A side's edits count from the comparison just before. If that one marked blocks
            // only, the kept words are older and the list would miss edits, so null is passed,
            // which rules out amending.
            return kept_->words_before ? side.edited() : nullptr;
        };
        redone_.choices = kept_->pairs.mark_words(old_doc, new_doc, kept_->words,
                                                  {edited(kept_->old_side), edited(kept_->new_side)}, marks);
        redone_.marked_whole = !kept_->pairs.amended();
        // An amended comparison is not ended: its results are stored under the number of the last
        // whole one, which `amend` finds as `comparison() - 1`.
        if (redone_.marked_whole)
            kept_->words.end_comparison();
    }
    // Set only now, because `edited` above needs the value from the comparison before.
    kept_->words_before = detail == DiffDetail::Words;
    return marks;
}

DiffMarks compute_diff_marks(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    return KeptComparison().compare(old_doc, new_doc, detail);
}

std::vector<float> KeptOverview::positions(const Document& doc, std::span<const NodeId> changed,
                                           bool shape_kept)
{
    if (!shape_kept || !held_) {
        order_.assign(doc.next_id(), 0);
        line_.assign(doc.next_id(), 0);
        lines_ = 0;
        std::uint32_t met = 0;
        for (const NodeView node : TreeWalk(doc, doc.root)) {
            if (node.id >= order_.size())
                continue;
            // Counting from 1 leaves 0 for ids that the walk never met, which are skipped below.
            order_[node.id] = ++met;
            line_[node.id] = static_cast<std::uint32_t>(lines_);
            // A mere container shares the line of its first block.
            if (node.children.empty() || !node.spans.empty())
                ++lines_;
        }
        held_ = true;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> met;
    for (const NodeId id : changed)
        if (id < order_.size() && order_[id] != 0)
            met.emplace_back(order_[id], line_[id]);
    // Sorting by walk order gives document order whatever the order of `changed`, and brings
    // repeated ids together so that they count once.
    std::ranges::sort(met);
    met.erase(std::ranges::unique(met).begin(), met.end());
    std::vector<float> positions;
    positions.reserve(met.size());
    for (const auto& [order, line] : met)
        positions.push_back(lines_ < 2 ? 0 : static_cast<float>(line) / static_cast<float>(lines_ - 1));
    return positions;
}

std::vector<float> diff_overview_positions(const Document& doc, std::span<const NodeId> changed)
{
    const std::unordered_set<NodeId> wanted(changed.begin(), changed.end());
    std::vector<float> positions;
    std::size_t lines = 0;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (wanted.contains(node.id))
            positions.push_back(static_cast<float>(lines));
        // A mere container shares the line of its first block.
        if (node.children.empty() || !node.spans.empty())
            ++lines;
    }
    for (float& position : positions)
        position = lines < 2 ? 0 : position / static_cast<float>(lines - 1);
    return positions;
}

}  // namespace quorvel

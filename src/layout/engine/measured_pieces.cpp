#include "layout/engine/measured_pieces.h"

#include <algorithm>
#include <functional>

#include "layout/blocks/figure_rows.h"
#include "layout/engine/caches.h"
#include "layout/engine/estimates.h"

namespace quorvel::flow {
namespace {

/// How many blocks a share lays out between two looks for input that waits: a look costs a trip to the
/// window system's queue, and these blocks a fraction of a millisecond.
constexpr std::size_t kBlocksBetweenLooks = 32;

}  // namespace

MeasuredPieces::MeasuredPieces(const Pass& pass, Column column) : width_(column.width)
{
    const std::optional<PagesMeasured>& measured = pass.request.pages->measured;
    if (!measured)
        return;
    limited_ = true;
    beyond_ = measured->beyond;
    blocks_left_ = measured->blocks;
    // What the column before measured is laid out again as any layout would, as far as it needs; what it
    // estimated counts against the blocks that this one may measure.
    const auto& estimated_from = pass.caches.pieces_estimated_from;
    const auto found = estimated_from.find(pass.request.view);
    counting_from_ = found != estimated_from.end() ? found->second : kNoNode;
    pass.caches.counted_texts.begin_pass(pass.doc, pass.request.view);
    line_height_ = pass.caches.counted_texts.line_height(width_, pass.em());
    for (std::size_t each = 0; each < through_.size(); ++each)
        through_[each] = block_of_flow(pass.doc, measured->through[each]);
}

void MeasuredPieces::begin_piece(NodeId block, double top)
{
    // The pieces are laid out down to the last of the blocks to measure through, and `beyond_` below the
    // piece after it, as far as the view may turn its pages before the rest is measured.
    if (!limited_ || reach_end_ != std::numeric_limits<double>::infinity())
        return;
    if (std::ranges::all_of(through_, [](NodeId through) { return through == kNoNode; })) {
        reach_end_ = top + beyond_;
        return;
    }
    for (NodeId& through : through_)
        through = through == block ? kNoNode : through;
}

bool MeasuredPieces::estimates(const Pass& pass, std::span<const NodeId> ids, std::size_t index, double top)
{
    if (!limited_ || top < reach_end_)
        return false;
    const NodeId id = ids[index];
    // A block of a row of pictures shares it with the next, which the piece would carry across to.
    if (joins_picture_row(pass.doc, id))
        return false;
    counting_from_ = counting_from_ == id ? kNoNode : counting_from_;
    if (blocks_left_ > 0 && counting_from_ != kNoNode)
        return false;
    // A key that comes while a share is at work has its turn before the rest of the share, which the next
    // layout that measures goes on with from this piece.
    if (blocks_left_ > 0 && blocks_since_asked_ >= kBlocksBetweenLooks) {
        blocks_since_asked_ = 0;
        const std::function<bool()>& input_waits = pass.request.pages->measured->input_waits;
        blocks_left_ = input_waits && input_waits() ? 0 : blocks_left_;
    }
    if (blocks_left_ > 0) {
        const std::size_t blocks =
            std::min(blocks_left_, counted_text(pass, pass.doc.get(id), width_).blocks);
        blocks_left_ -= blocks;
        blocks_since_asked_ += blocks;
        pass.caches.work.blocks_measured_in_shares += blocks;
        return false;
    }
    return true;
}

void MeasuredPieces::learn(const Pass& pass, NodeId block, Column column, double height)
{
    // Every estimate of a pass, and those of the passes after it at this width, stand on the one line height:
    // a block laid out below an estimate, as a row of pictures is, would otherwise move what the next pass
    // estimates, with nothing changed.
    if (!limited_ || line_height_ || first_estimated_ != kNoNode || !pass.doc.has(block))
        return;
    height_learnt_ += height;
    lines_learnt_ += counted_text(pass, pass.doc.get(block), column.width).lines;
}

double MeasuredPieces::step_over(Pass& pass, NodeId block, Column column)
{
    const NodeView node = pass.doc.get(block);
    const TextCounts& counts = counted_text(pass, node, column.width);
    const double height = std::max(1.0, counts.lines * line_height(pass));
    pass.out->boxes.push_back(LayoutBox{block, column.x, 0, column.width, height});
    if (!node.children.empty())
        pass.out->stepped_over.push_back({.node = block, .measurement = 0});
    if (first_estimated_ == kNoNode)
        first_estimated_ = block;
    pass.out->settles_later = true;
    pass.out->glyphs_estimated += static_cast<std::uint32_t>(
        std::min<std::size_t>(counts.letters, UINT32_MAX - pass.out->glyphs_estimated));
    ++pass.caches.work.pieces_estimated;
    return height;
}

double MeasuredPieces::line_height(const Pass& pass) const
{
    // Until a piece was laid out to learn from, a line stands as high as the body's text would set it.
    if (line_height_)
        return *line_height_;
    return lines_learnt_ > 0 ? height_learnt_ / lines_learnt_ : 1.5 * pass.em();
}

void MeasuredPieces::end_pass(Pass& pass) const
{
    auto& estimated_from = pass.caches.pieces_estimated_from;
    if (first_estimated_ == kNoNode) {
        estimated_from.erase(pass.request.view);
        pass.caches.counted_texts.forget_view(pass.request.view);
    } else {
        estimated_from[pass.request.view] = first_estimated_;
        pass.caches.counted_texts.keep_line_height(width_, pass.em(), line_height(pass));
    }
}

}  // namespace quorvel::flow

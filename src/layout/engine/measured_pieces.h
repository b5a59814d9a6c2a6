#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "layout/engine/pass.h"

// While the width of a view in pages steps, its long column is measured only down to the pages that the
// view shows and a little below them; the pieces further down are stepped over on estimates by the length
// of their text, and measured later, a share a layout, once the width rests (`ColumnOfPages::measured`).

namespace quorvel::flow {

/// Which pieces of a pass over the long column are laid out, where the pass measures only part of it, and
/// what those that it steps over on estimates put out.
class MeasuredPieces {
public:
    /// Of a pass over the long column, laid out in `column`.
    MeasuredPieces(const Pass& pass, Column column);

    /// Notes that the flow's block `block` begins a piece at `top`, whether laid out, taken over or not.
    void begin_piece(NodeId block, double top);
    /// Whether the pass measures the whole column, and so need not be told of each piece's top.
    bool measures_all() const { return !limited_; }
    /// Whether the piece that the flow's block `ids[index]` begins at `top`, which was not taken over, is
    /// stepped over on an estimate rather than laid out.
    bool estimates(const Pass& pass, std::span<const NodeId> ids, std::size_t index, double top);
    /// Learns from the piece of one block just laid out in `column`, `height` tall, how high a line of its
    /// text stands.
    void learn(const Pass& pass, NodeId block, Column column, double height);
    /// Puts out the box of the block stepped over, from a top of 0, and answers how far it reaches.
    double step_over(Pass& pass, NodeId block, Column column);
    /// Notes, for the view's next pass, where this one began to estimate.
    void end_pass(Pass& pass) const;

private:
    bool limited_ = false;
    double width_ = 0;
    /// The blocks of the flow that hold those that the pass must measure down to, until it passes them.
    std::array<NodeId, 2> through_{kNoNode, kNoNode};
    double beyond_ = 0;
    /// Where the pieces laid out whatever they hold end: `beyond_` below the last of `through_`'s.
    double reach_end_ = std::numeric_limits<double>::infinity();
    std::size_t blocks_left_ = 0;
    /// The blocks laid out against `blocks_left_` since the pass last asked whether input waits.
    std::size_t blocks_since_asked_ = 0;
    /// The block of the first piece that the column before estimated, until the pass comes to it: only what
    /// lies from there on counts against `blocks_left_`.
    NodeId counting_from_ = kNoNode;
    NodeId first_estimated_ = kNoNode;  ///< Of the pieces this pass estimated.
    /// Of the pieces of one block that the pass laid out while learning: their heights and their lines.
    double height_learnt_ = 0;
    double lines_learnt_ = 0;
    /// How high a line stands in the estimates, where an earlier pass at this width learnt it.
    std::optional<double> line_height_;

    double line_height(const Pass& pass) const;
};

}  // namespace quorvel::flow

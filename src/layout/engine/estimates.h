#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"
#include "layout/height_hints.h"
#include "layout/layout_engine.h"

// Estimates of blocks that were not measured at the width they now stand at: from the first few blocks of
// their kind and level that the pass measured, or stepped over on their hints, in a column as wide, each as
// high as the lines that its text would take at a rough width of a letter make it, at the height that those
// blocks took a line on the whole. A block that holds others is estimated by all the text inside it, as a
// section, a list or a quote is, so that a view at a new width need not lay out what lies far from it.

namespace quorvel::flow {

struct Pass;

/// The models of one pass, by kind, level and the width of the column they were measured in.
class Estimates {
public:
    /// What a block estimated from a model is taken to take: its advance, and its box about it.
    using Estimate = HeightHints::Run::Member;

    /// Learns from a block just laid out or stepped over on its hint in a column `width` wide. A block that
    /// holds others is learnt from too where the blocks inside it were estimated.
    void learn(const Pass& pass, const Node& node, float width, const Estimate& measured);

    /// The estimate of a block in a column from `y`, where the pass has a model of its kind there and the
    /// block is one that an estimate may stand for; none otherwise.
    std::optional<Estimate> estimate(const Pass& pass, const Node& node, Column column, double y) const;

private:
    /// What the blocks of a kind and level took in a column of a width.
    struct Model {
        NodeKind kind = NodeKind::Paragraph;
        int level = 0;
        float width = 0;
        /// The first block learnt from: its box about it, and the spacing about that.
        Estimate form;
        std::uint32_t learnt = 0;
        double lines = 0;   ///< Of all of them, at a rough width of a letter.
        double height = 0;  ///< Of all their boxes.
    };

    /// The model of a block's kind in a column of a width; the number of models where there is none.
    std::size_t find(const Node& node, float width) const;

    std::vector<Model> models_;
};

/// Whether a block may be stepped over on an estimate in a pass from `y`: one that holds no others, or,
/// where the pass asks for it (`LayoutRequest::estimate_holders`), one below the band of a kind of those
/// that do whose insides an estimate can stand for, which the view does not show folded and lays out as it
/// is. Above the band such a block is laid out: the text in view stands where the blocks above place it,
/// and an estimate there would move it as the band moves.
bool estimable(const Pass& pass, const Node& node, double y);

/// The form of the box of a block estimated to move y by `advance`, from the estimate of its kind.
Estimates::Estimate estimated_form(const Estimates::Estimate& model, double advance);

}  // namespace quorvel::flow

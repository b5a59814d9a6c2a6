#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"
#include "layout/engine/counted_texts.h"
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
    void learn(const Pass& pass, const NodeView& node, float width, const Estimate& measured);

    /// The estimate of a block in a column from `y`, where the pass has a model of its kind there and the
    /// block is one that an estimate may stand for; none otherwise.
    std::optional<Estimate> estimate(const Pass& pass, const NodeView& node, Column column, double y) const;

private:
    /// How many blocks of a kind a pass learns from: enough for the height of a line on the whole, and few
    /// enough that a pass which steps over many of them on their hints does not read all their text.
    static constexpr std::uint32_t kMostLearnt = 16;

    /// What the blocks of a kind and level took in a column of a width.
    struct Model {
        NodeKind kind = NodeKind::Paragraph;
        int level = 0;
        float width = 0;
        /// The first block learnt from: its box about it, and the spacing about that.
        Estimate form;
        std::uint32_t learnt = 0;
        /// Of all of them, at a rough width of a letter, and of all their boxes, but for the blocks whose
        /// text is read only once an estimate asks for it (`unread`): most passes, as a letter's, estimate
        /// nothing.
        mutable double lines = 0;
        mutable double height = 0;
        mutable std::array<NodeId, kMostLearnt> unread{};
        mutable std::array<float, kMostLearnt> unread_height{};  ///< Of each of those blocks' box.
        mutable std::uint32_t unread_count = 0;
    };

    /// The model of a block's kind in a column of a width; the number of models where there is none.
    std::size_t find(const NodeView& node, float width) const;
    /// The lines of a model, with those of the blocks it learnt from and has not read yet.
    static double lines_of_model(const Pass& pass, const Model& model);

    std::vector<Model> models_;
};

/// Whether a block that holds others may be stepped over on an estimate in a pass from `y`: where the pass
/// asks for it (`LayoutRequest::estimate_holders`), one below the band of a kind of those whose insides an
/// estimate can stand for, which the view does not show folded and lays out as it is. Above the band such a
/// block is laid out: the text in view stands where the blocks above place it, and an estimate there would
/// move it as the band moves.
bool holder_estimable(const Pass& pass, const NodeView& node, double y);

/// Whether a block may be stepped over on an estimate in a pass from `y`: one that holds no others always,
/// one that does as `holder_estimable` tells.
inline bool estimable(const Pass& pass, const NodeView& node, double y)
{
    return node.children.empty() || holder_estimable(pass, node, y);
}

/// How many lines the text of a block of the root's flow, and of all the blocks inside it, takes in a column
/// `width` wide, how many blocks that hold no others it is or holds, and how many letters they hold: counted
/// once while no edit reaches the block, for the view of the pass (`Caches::counted_texts`).
const TextCounts& counted_text(const Pass& pass, NodeView block, double width);

/// The form of the box of a block estimated to move y by `advance`, from the estimate of its kind.
Estimates::Estimate estimated_form(const Estimates::Estimate& model, double advance);

}  // namespace quorvel::flow

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"

// The counts of the text of the blocks that a view in pages steps over on estimates, kept from one layout of
// its long column to the next while no edit reaches them: the shares that measure such a column a little at
// a time would otherwise each count all the text of what is left, which at ten megabytes is most of a share.

namespace quorvel::flow {

/// What the text of a block of the root's flow, and of all the blocks inside it, holds.
struct TextCounts {
    double letters_per_line = 0;  ///< Of the column that `lines` were counted for.
    double lines = 0;
    std::size_t blocks = 0;   ///< Those that hold no others.
    std::size_t letters = 0;  ///< One at least for each of those.
    std::size_t longest = 0;  ///< The letters of the one of those that holds the most.
};

/// The block of the root's flow that holds `id`, or `id` itself; none where `id` is no node.
NodeId block_of_flow(const Document& doc, NodeId id);

/// The counts of a few views, each view's apart.
class CountedTexts {
public:
    /// Takes up the counts of `view` and forgets those of the blocks that an edit reached since its last
    /// pass, or all of them where the pass is of another document.
    void begin_pass(const Document& doc, std::uint32_t view);
    /// Those of `block` in the view taken up, counted for a column of `letters_per_line`, if kept.
    const TextCounts* find(NodeId block, double letters_per_line) const;
    /// Those of `block` in the view taken up, counted for a column of their own `letters_per_line`, if kept.
    TextCounts* find(NodeId block);
    void keep(NodeId block, const TextCounts& counts);
    /// How high a line of text stood where the view taken up learnt it in a column `width` wide, of text of
    /// an em of `em`, if it kept that: the estimates of the rest stand on it until all is measured, so that a
    /// layout that learns from a few pieces, as a letter's does, leaves them where they stood, and the pages
    /// below with them.
    std::optional<double> line_height(double width, double em) const;
    void keep_line_height(double width, double em, double height);
    /// Lets the counts of `view` go, as once nothing of its column is estimated.
    void forget_view(std::uint32_t view);

private:
    struct OfView {
        std::uint32_t view = 0;
        SeenStamps seen;
        std::unordered_map<NodeId, TextCounts> counts;
        std::pair<double, double> line_width_and_em{};
        std::optional<double> line_height;
    };

    static constexpr std::size_t kViewsKept = 4;

    std::vector<OfView> views_;  ///< That of the latest pass at the end.
};

}  // namespace quorvel::flow

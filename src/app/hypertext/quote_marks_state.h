#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/layout_boxes.h"

namespace quorvel::app {

/// Stretches down the page, each named by a number, that tells which of them reach into a band without
/// reading the others: sorted by their tops, with the deepest bottom of each part of that order.
class BandIndex {
public:
    struct Stretch {
        double top = 0;
        double bottom = 0;
        std::uint32_t name = 0;
    };

    BandIndex() = default;
    explicit BandIndex(std::vector<Stretch> stretches);

    /// The names of those that reach into the band from `top` down to `bottom`, its edges included, in no
    /// order.
    std::vector<std::uint32_t> reaching(double top, double bottom) const;

private:
    void collect(std::size_t node, std::size_t first, std::size_t end, std::size_t limit, double top,
                 std::vector<std::uint32_t>& names) const;

    std::vector<Stretch> stretches_;  ///< By their tops.
    std::vector<double> deepest_;     ///< A tree of the deepest bottom of each part of them.
};

/// Where the two passages of each quote link of a view lie in its layout, found once for each layout and
/// state of the links rather than at every frame.
struct QuoteMarkPlaces {
    std::uint64_t layout = 0;  ///< The layout's generation.
    std::uint64_t stamp = 0;   ///< The document's, as the links were found in it.
    std::size_t links = 0;
    bool valid = false;
    /// By link: the boxes that the quote and its source are drawn from.
    std::vector<std::optional<LayoutBox>> quote_boxes;
    std::vector<std::optional<LayoutBox>> source_boxes;
    BandIndex quotes;
    BandIndex sources;
};

}  // namespace quorvel::app

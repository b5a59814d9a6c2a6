#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/layout_boxes.h"

namespace quorvel::app {

/// The links of a view whose passages on one side may reach into a band of its layout, in the order of the
/// links, with the box that each is drawn from: found from the boxes in the band, once for each layout,
/// state of the links and band rather than at every frame.
struct BandPlaces {
    std::uint64_t layout = 0;  ///< The layout's generation.
    std::uint64_t stamp = 0;   ///< The document's, as the links were found in it.
    std::size_t links = 0;
    double top = 0;
    double bottom = 0;
    bool valid = false;
    std::vector<std::uint32_t> names;
    std::vector<LayoutBox> boxes;  ///< By the place of the name.
};

/// Where the quotes of a view's links lie, and where their sources do.
struct QuoteMarkPlaces {
    BandPlaces quotes;
    BandPlaces sources;
};

}  // namespace quorvel::app

#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "layout/layout_result.h"

namespace quorvel {

/// A range of document y, both ends included. The default is the whole document.
struct Band {
    float top = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::max();
};

/// Builds the indexes by y and by node. Without them the queries here still answer, by reading every glyph.
void index_glyphs(LayoutResult& layout);

/// The numbers of the glyphs whose baselines lie in a band, ascending.
std::vector<std::uint32_t> glyphs_in_band(const LayoutResult& layout, Band band);

/// The stretches of glyphs that come from a node, ascending.
std::vector<GlyphRun> glyphs_of_node(const LayoutResult& layout, NodeId node);

}  // namespace quorvel

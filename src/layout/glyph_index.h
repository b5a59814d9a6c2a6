#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "document/caret.h"
#include "layout/layout_result.h"

namespace quorvel {

/// A range of document y, both ends included. The default is the whole document.
struct Band {
    double top = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::max();

    bool holds(double y) const { return top <= y && y <= bottom; }
};

/// Notes in `layout.kinship` how many of its first and last glyphs are those of `earlier`, byte for byte, and
/// how many draw alike.
void note_kinship(LayoutResult& layout, const LayoutResult& earlier);

/// Builds the indexes by y, by node, of links and of references to footnotes, taking over those of `earlier`
/// where the kinship of the layout with it allows, and reads the formulas' reach. Without them the queries
/// here still answer, by reading every glyph.
void index_glyphs(LayoutResult& layout, const LayoutResult* earlier = nullptr);

/// The numbers of the glyphs whose baselines lie in a band, ascending.
std::vector<std::uint32_t> glyphs_in_band(const LayoutResult& layout, Band band);

/// The numbers of the glyphs of references to footnotes whose baselines lie in a band, ascending.
std::vector<std::uint32_t> footnote_refs_in_band(const LayoutResult& layout, Band band);

/// The numbers of the formulas that may meet a band, as a stretch: those whose baselines lie within the
/// reach of the tallest and deepest formulas of it, or all of them where the layout's formulas are not
/// indexed in the order of their baselines.
ListStretch formulas_near_band(const LayoutResult& layout, Band band);

/// The first answer of `search(reach)` as the reach grows from a few lines to the whole document.
template <typename Search>
auto search_outwards(Search search)
{
    for (double reach : {64.0, 1024.0, 16384.0})
        if (auto found = search(reach))
            return found;
    return search(std::numeric_limits<double>::infinity());
}

/// The stretches of glyphs that come from a node, ascending.
std::vector<GlyphRun> glyphs_of_node(const LayoutResult& layout, NodeId node);

/// The nodes that have glyphs or line starts in the layout, ascending and each once: those whose carets the
/// glyphs may place; a caret in any other is placed by its block's box.
std::vector<NodeId> nodes_with_glyphs(const LayoutResult& layout);

/// The stretches of glyphs of links, ascending.
std::vector<GlyphRun> link_runs_of(const LayoutResult& layout);

/// Whether any glyph of the layout is a reference to a footnote.
bool places_footnote_refs(const LayoutResult& layout);

/// The last of the caret's node's line starts at or before the caret, if any: by halving the stretches in
/// which its line starts rise, and those that the layout keeps apart, as a long paragraph has a hundred
/// thousand of them.
std::optional<LineStart> line_start_at_or_before(const LayoutResult& layout, Caret caret);

}  // namespace quorvel

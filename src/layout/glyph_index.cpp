#include "layout/glyph_index.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <span>

namespace quorvel {
namespace {

/// Cuts the glyphs wherever a member of theirs changes.
template <auto Member>
std::vector<GlyphRun> runs_of_equal(std::span<const PositionedGlyph> glyphs)
{
    std::vector<GlyphRun> runs;
    for (std::uint32_t first = 0, end = 0; first < glyphs.size(); first = end) {
        do
            ++end;
        while (end < glyphs.size() && glyphs[end].*Member == glyphs[first].*Member);
        runs.push_back({glyphs[first].node, first, end});
    }
    return runs;
}

bool is_indexed(const LayoutResult& layout)
{
    return layout.glyph_order.size() == layout.glyphs.size();
}

}  // namespace

void index_glyphs(LayoutResult& layout)
{
    // Sorting whole lines is the same as sorting their glyphs, at a fraction of the cost.
    std::vector<GlyphRun> lines = runs_of_equal<&PositionedGlyph::y>(layout.glyphs);
    std::ranges::stable_sort(lines, {}, [&](const GlyphRun& line) { return layout.glyphs[line.first].y; });

    layout.glyph_order.resize(layout.glyphs.size());
    auto out = layout.glyph_order.begin();
    for (const GlyphRun& line : lines) {
        const auto line_end = out + (line.end - line.first);
        std::iota(out, line_end, line.first);
        out = line_end;
    }
    layout.node_runs = runs_of_equal<&PositionedGlyph::node>(layout.glyphs);
}

std::vector<std::uint32_t> glyphs_in_band(const LayoutResult& layout, Band band)
{
    const auto baseline = [&](std::uint32_t number) { return layout.glyphs[number].y; };
    std::vector<std::uint32_t> numbers;
    if (!is_indexed(layout)) {
        for (std::uint32_t number = 0; number < layout.glyphs.size(); ++number)
            if (band.holds(baseline(number)))
                numbers.push_back(number);
        return numbers;
    }
    const auto first = std::ranges::lower_bound(layout.glyph_order, band.top, {}, baseline);
    numbers.assign(first,
                   std::ranges::upper_bound(first, layout.glyph_order.end(), band.bottom, {}, baseline));
    if (!std::ranges::is_sorted(numbers))
        std::ranges::sort(numbers);
    return numbers;
}

std::vector<GlyphRun> glyphs_of_node(const LayoutResult& layout, NodeId node)
{
    const auto select = [node](const std::vector<GlyphRun>& runs) {
        std::vector<GlyphRun> own;
        std::ranges::copy_if(runs, std::back_inserter(own),
                             [node](GlyphRun run) { return run.node == node; });
        return own;
    };
    return is_indexed(layout) ? select(layout.node_runs)
                              : select(runs_of_equal<&PositionedGlyph::node>(layout.glyphs));
}

}  // namespace quorvel

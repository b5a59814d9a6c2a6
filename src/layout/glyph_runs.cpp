/*
 * Turns a layout's glyphs and boxes into places for marks to be drawn. Neighbouring glyphs of a
 * band merge into runs, while a block's box is looked up by its node, falling back to the blocks
 * around it or, by a walk of the tree, to one after or before it.
 */
#include "layout/glyph_runs.h"

#include <algorithm>
#include <unordered_map>

#include "document/tree_walk.h"

namespace quorvel {

std::vector<RunBounds> glyph_runs(const LayoutResult& layout, Band band, std::span<const GlyphExtent> extents,
                                  const GlyphTest& test)
{
    // Wide enough for a space that justification has stretched.
    constexpr double kMaxGap = 24;
    std::vector<RunBounds> runs;
    std::uint32_t next = 0;
    for (std::uint32_t number : glyphs_in_band(layout, band)) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (!test(glyph))
            continue;
        const GlyphExtent extent = extent_of(extents, glyph.role);
        const RunBounds own{glyph.x, glyph.x + glyph_width(glyph), glyph.y - extent.ascent,
                            glyph.y + extent.descent, glyph.y};
        // A glyph that fails the test leaves `next` behind, so the run ends there however small
        // the gap. The baseline compared is that of the run's first glyph, so small shifts cannot
        // add up. After a run that ends at x 90, a glyph at 114 joins it and one at 115 starts
        // another.
        if (!runs.empty() && number == next && std::abs(glyph.y - runs.back().baseline) < kHalfPixel &&
            glyph.x <= runs.back().right + kMaxGap) {
            RunBounds& run = runs.back();
            run.right = own.right;
            run.top = std::min(run.top, own.top);
            run.bottom = std::max(run.bottom, own.bottom);
        } else {
            runs.push_back(own);
        }
        next = number + 1;
    }
    return runs;
}

std::optional<LayoutBox> block_box(const LayoutResult& layout, NodeId node)
{
    if (node == kNoNode)
        return std::nullopt;
    const auto found = layout.boxes.find(node);
    return found == layout.boxes.end() ? std::nullopt : std::optional(*found);
}

std::optional<LayoutBox> enclosing_block_box(const Document& doc, const LayoutResult& layout, NodeId node)
{
    // The node itself is tried first, and the climb ends without a box at a parent that the
    // document does not have.
    for (; doc.has(node); node = doc.get(node).parent)
        if (const std::optional<LayoutBox> box = block_box(layout, node))
            return box;
    return std::nullopt;
}

std::optional<LayoutBox> nearest_shown_block(const Document& doc, const LayoutResult& layout, NodeId node)
{
    if (!doc.has(node))
        return std::nullopt;
    std::unordered_map<NodeId, LayoutBox> shown;
    for (const LayoutBox& box : layout.boxes)
        shown.try_emplace(box.node, box);
    std::optional<LayoutBox> before;
    bool passed = false;
    TreeWalk walk(doc, doc.root);
    for (const NodeView each : walk) {
        if (each.id == node) {
            walk.skip_children();
            passed = true;
            continue;
        }
        const auto found = shown.find(each.id);
        if (found == shown.end())
            continue;
        // Blocks come in document order, so the first shown one past the node is the nearest after
        // it.
        if (passed)
            return found->second;
        before = found->second;
    }
    return before;
}

}  // namespace quorvel

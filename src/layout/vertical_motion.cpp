/*
 * Moves a caret one line up or down by looking at where glyphs were laid out. The first
 * `move_vertical` finds the next baseline past the caret's own line, then the glyph on that line
 * nearest to `goal_x`. The second runs it on a copy of the caret and then checks whether a block
 * without text, which has no glyph to be found by, comes sooner. Both leave the caret as it was
 * when they return false.
 */
#include "layout/vertical_motion.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/text_queries.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"
#include "typeset/fonts/font_set.h"

namespace quorvel {
namespace {

/// How far apart two baselines of one line can be, as that of a footnote reference is from the rest.
double line_tolerance(const LayoutResult& layout)
{
    // Half the body size, but at least `kHalfPixel`: a body size of 12 gives 6.
    return layout.fonts ? std::max(0.5 * static_cast<double>(layout.fonts->body_size()), kHalfPixel)
                        : kHalfPixel;
}

/// The nearest baseline with a caret place on it that lies beyond `y`.
std::optional<double> baseline_beyond(const LayoutResult& layout, double y, VerticalDirection direction)
{
    const bool down = direction == VerticalDirection::Down;
    return search_outwards([&](double reach) {
        std::optional<double> nearest;
        for (std::uint32_t number : glyphs_in_band(layout, down ? Band{y, y + reach} : Band{y - reach, y})) {
            const PositionedGlyph& glyph = layout.glyphs[number];
            const double distance = std::abs(glyph.y - y);
            // Glyphs without a node offer no caret place, and one exactly at `y` does not count as
            // beyond it.
            if (glyph.node != kNoNode && distance > 0 && (!nearest || distance < std::abs(*nearest - y)))
                nearest = glyph.y;
        }
        return nearest;
    });
}

}  // namespace

bool move_vertical(const LayoutResult& layout, Caret& caret, double goal_x, VerticalDirection direction)
{
    const CaretScreenPos from = caret_screen_pos(layout, caret, 0, 0);
    if (!from.valid)
        return false;
    // Signed by direction, so that adding it always leads away from the caret. Going down from 100
    // with a tolerance of 6, the search starts at 106 and passes over raised or lowered glyphs of
    // the caret's own line.
    const double tolerance =
        direction == VerticalDirection::Down ? line_tolerance(layout) : -line_tolerance(layout);
    const std::optional<double> baseline = baseline_beyond(layout, from.y + tolerance, direction);
    if (!baseline)
        return false;

    // The band runs onward from the baseline found, so a baseline at 114 going down takes in
    // glyphs to 120. Going up, the tolerance is negative and the far side is the smaller, hence
    // the min and max.
    const double far_side = *baseline + tolerance;
    const PositionedGlyph* nearest = nullptr;
    for (std::uint32_t number :
         glyphs_in_band(layout, {std::min(*baseline, far_side), std::max(*baseline, far_side)})) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (glyph.node != kNoNode && (!nearest || std::abs(glyph.x - goal_x) < std::abs(nearest->x - goal_x)))
            nearest = &glyph;
    }
    if (nearest)
        caret = place_of(*nearest);
    return nearest != nullptr;
}

bool move_vertical(const Document& doc, const LayoutResult& layout, Caret& caret, double goal_x,
                   VerticalDirection direction)
{
    Caret on_line = caret;
    const bool found = move_vertical(layout, on_line, goal_x, direction);
    const bool down = direction == VerticalDirection::Down;
    const auto beyond = [down](double y, double than) { return down ? y > than : y < than; };

    // Only the text block next to the caret's can lie between it and the line found.
    const NodeId next = down ? next_text_node(doc, caret.node) : previous_text_node(doc, caret.node);
    if (next != kNoNode && has_no_text(doc.get(next))) {
        const CaretScreenPos from = caret_screen_pos(layout, caret, 0, 0);
        const CaretScreenPos empty = caret_screen_pos(layout, {.node = next}, 0, 0);
        const CaretScreenPos line = caret_screen_pos(layout, on_line, 0, 0);
        // The empty block wins only if strictly between the two lines, or beyond the caret where
        // no line was found: going down from 100, one at 120 is taken before a line at 140.
        if (from.valid && empty.valid && beyond(empty.y, from.y) && (!found || beyond(line.y, empty.y))) {
            caret = {.node = next};
            return true;
        }
    }
    // Where nothing was found, `on_line` still equals the caret, so this changes nothing.
    caret = on_line;
    return found;
}

}  // namespace quorvel

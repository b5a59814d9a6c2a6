#include "layout/caret_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"

namespace quorvel {
namespace {

/// In a block without text, the baseline lies this share of the caret's height below the top.
constexpr double kBaselineShare = 0.75;

/// The number of the glyph at the caret, else of the last one before it in its span.
std::optional<std::uint32_t> glyph_at_or_before(const LayoutResult& layout, Caret caret)
{
    std::optional<std::uint32_t> before;
    for (const GlyphRun& run : glyphs_of_node(layout, caret.node)) {
        for (std::uint32_t number = run.first; number < run.end; ++number) {
            const PositionedGlyph& glyph = layout.glyphs[number];
            if (glyph.span != caret.span || glyph.offset > caret.offset)
                continue;
            if (glyph.offset == caret.offset)
                return number;
            before = number;
        }
    }
    return before;
}

/// Up to the next glyph even if that is of another span, since justifying widens the space between them.
double right_edge(const LayoutResult& layout, std::uint32_t number)
{
    const PositionedGlyph& glyph = layout.glyphs[number];
    const PositionedGlyph* next = next_on_line(layout, number);
    return next ? next->x : glyph.x + glyph_width(glyph);
}

const PositionedGlyph* nearest_in_band(const LayoutResult& layout, Band band, double x, double y)
{
    const auto distance = [=](const PositionedGlyph& glyph) {
        return std::pair(std::abs(glyph.y - y), std::abs(glyph.x - x));
    };
    const PositionedGlyph* nearest = nullptr;
    for (std::uint32_t number : glyphs_in_band(layout, band)) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (glyph.node != kNoNode && (!nearest || distance(glyph) < distance(*nearest)))
            nearest = &glyph;
    }
    return nearest;
}

}  // namespace

CaretScreenPos caret_screen_pos(const LayoutResult& layout, Caret caret, double scroll, double height)
{
    const auto at = [=](double x, double y) { return CaretScreenPos{x, y - scroll, height, true}; };
    if (caret.node == kNoNode)
        return {.height = height};

    const std::optional<std::uint32_t> number = glyph_at_or_before(layout, caret);
    const PositionedGlyph* glyph = number ? &layout.glyphs[*number] : nullptr;
    if (glyph && glyph->offset == caret.offset)
        return at(glyph->x, glyph->y);

    const std::optional<LineStart> line = line_start_at_or_before(layout, caret);
    if (line && (!glyph || (line->span == caret.span && line->offset > glyph->offset)))
        return at(line->x, line->y);
    if (glyph)
        return at(right_edge(layout, *number), glyph->y);

    const auto box = layout.boxes.find(caret.node);
    if (box == layout.boxes.end())
        return {.height = height};
    return at(box->x, box->y + kBaselineShare * height);
}

std::optional<Caret> nearest_caret(const LayoutResult& layout, double x, double y)
{
    const PositionedGlyph* glyph = search_outwards([&](double reach) {
        return nearest_in_band(layout, {y - reach, y + reach}, x, y);
    });
    return glyph ? std::optional(place_of(*glyph)) : std::nullopt;
}

}  // namespace quorvel

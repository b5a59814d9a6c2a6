#include "layout/caret_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

/// Where the glyphs around a caret place it; none where its block has none.
std::optional<CaretScreenPos> caret_among_glyphs(const LayoutResult& layout, Caret caret, double scroll,
                                                 double height)
{
    const auto at = [=](double x, double y) { return CaretScreenPos{x, y - scroll, height, true}; };
    const std::optional<std::uint32_t> number = glyph_at_or_before(layout, caret);
    const PositionedGlyph* glyph = number ? &layout.glyphs[*number] : nullptr;
    if (glyph && glyph->offset == caret.offset)
        return at(glyph->x, glyph->y);

    const std::optional<LineStart> line = line_start_at_or_before(layout, caret);
    if (line && (!glyph || (line->span == caret.span && line->offset > glyph->offset)))
        return at(line->x, line->y);
    if (glyph)
        return at(right_edge(layout, *number), glyph->y);
    return std::nullopt;
}

/// Where a caret without glyphs stands in the box of its block.
CaretScreenPos caret_in_box(const LayoutResult& layout, LayoutBoxes::iterator box, double scroll,
                            double height)
{
    if (box.index() >= layout.boxes.size())
        return {.height = height};
    const LayoutBox read = *box;
    return {read.x, read.y + kBaselineShare * height - scroll, height, true};
}

}  // namespace

CaretScreenPos caret_screen_pos(const LayoutResult& layout, Caret caret, double scroll, double height)
{
    if (caret.node == kNoNode)
        return {.height = height};
    if (const std::optional<CaretScreenPos> pos = caret_among_glyphs(layout, caret, scroll, height))
        return *pos;
    return caret_in_box(layout, layout.boxes.find(caret.node), scroll, height);
}

std::vector<CaretScreenPos> caret_screen_positions(const LayoutResult& layout, std::span<const Caret> carets,
                                                   double scroll, double height,
                                                   std::vector<std::size_t>* boxes,
                                                   const CaretsPlaced* before)
{
    std::vector<CaretScreenPos> positions(carets.size(), {.height = height});
    std::vector<std::size_t> boxed;
    std::vector<NodeId> blocks;
    std::vector<std::size_t> hints;
    boxed.reserve(carets.size());
    blocks.reserve(carets.size());
    if (boxes)
        hints.reserve(carets.size());
    // The marks of a long page mostly lie in blocks far from those laid out in glyphs, which are looked for
    // among their boxes alone; a few carets are each looked for among the glyphs at once.
    constexpr std::size_t kFewCarets = 16;
    const std::vector<NodeId> with_glyphs =
        carets.size() > kFewCarets ? nodes_with_glyphs(layout) : std::vector<NodeId>{};
    // Most lie outside the ids of the blocks laid out in glyphs, which tells them apart at once.
    const auto among_glyphs = [&](NodeId node) {
        return !with_glyphs.empty() && with_glyphs.front() <= node && node <= with_glyphs.back() &&
               std::ranges::binary_search(with_glyphs, node);
    };
    // A caret that a box placed stands where that box does; where the box is one this layout took over as it
    // was, and the caret's block has no glyphs here either, it stands where it stood. Few carets are each
    // looked for among the glyphs first, and so not kept.
    const bool may_keep = boxes && before && carets.size() > kFewCarets &&
                          before->boxes == layout.boxes.written_after() && before->boxes.layout != 0 &&
                          before->scroll == scroll && before->height == height &&
                          before->nodes.size() == carets.size() &&
                          before->positions.size() == carets.size() && boxes->size() == carets.size();
    std::vector<std::size_t> kept_boxes;
    if (may_keep)
        kept_boxes.assign(carets.size(), SIZE_MAX);
    // The boxes of a page's marks are mostly met in their order, and the stretches taken over are few.
    const std::span<const LayoutBoxes::Unmoved> unmoved = layout.boxes.unmoved_stretches();
    std::size_t stretch = 0;
    const auto unmoved_at = [&](std::size_t box) {
        if (stretch < unmoved.size() && box < unmoved[stretch].first)
            stretch = 0;
        while (stretch < unmoved.size() && unmoved[stretch].end <= box)
            ++stretch;
        return stretch < unmoved.size() && unmoved[stretch].first <= box;
    };
    for (std::size_t index = 0; index < carets.size(); ++index) {
        if (carets[index].node == kNoNode)
            continue;
        if (may_keep && before->nodes[index] == carets[index].node && (*boxes)[index] != SIZE_MAX &&
            unmoved_at((*boxes)[index]) && !among_glyphs(carets[index].node)) {
            positions[index] = before->positions[index];
            kept_boxes[index] = (*boxes)[index];
            continue;
        }
        if (const std::optional<CaretScreenPos> pos =
                carets.size() <= kFewCarets || among_glyphs(carets[index].node)
                    ? caret_among_glyphs(layout, carets[index], scroll, height)
                    : std::nullopt) {
            positions[index] = *pos;
            continue;
        }
        boxed.push_back(index);
        blocks.push_back(carets[index].node);
        if (boxes)
            hints.push_back(index < boxes->size() ? (*boxes)[index] : SIZE_MAX);
    }
    const std::vector<LayoutBoxes::iterator> found = layout.boxes.find_each(blocks, hints);
    if (may_keep)
        *boxes = std::move(kept_boxes);
    else if (boxes)
        boxes->assign(carets.size(), SIZE_MAX);
    const LayoutBoxes::iterator none = layout.boxes.end();
    for (std::size_t each = 0; each < boxed.size(); ++each) {
        positions[boxed[each]] = caret_in_box(layout, found[each], scroll, height);
        if (boxes && found[each] != none)
            (*boxes)[boxed[each]] = found[each].index();
    }
    return positions;
}

std::optional<Caret> nearest_caret(const LayoutResult& layout, double x, double y)
{
    const PositionedGlyph* glyph = search_outwards([&](double reach) {
        return nearest_in_band(layout, {y - reach, y + reach}, x, y);
    });
    return glyph ? std::optional(place_of(*glyph)) : std::nullopt;
}

}  // namespace quorvel

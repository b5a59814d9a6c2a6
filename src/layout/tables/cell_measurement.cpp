#include "layout/tables/cell_measurement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "layout/engine/block_dispatch.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {
namespace {

/// Keeps rounding from wrapping a line in a column made to its measure.
constexpr float kWidthAllowance = 2;

/// A longer word, most likely an address, may be cut rather than widen its column.
constexpr float kLongestUncutWordEm = 10;

/// The widths that stand for the narrowest forms among a cell's measurements: with its long words cut, and
/// with every word whole.
constexpr float kNarrowest = 0;
constexpr float kNarrowestWhole = -1;

/// How wide a word may be and still overrun the line rather than be cut, in a measurement of this width.
float uncut_word_width(const Pass& pass, float width)
{
    if (width == kNarrowestWhole)
        return std::numeric_limits<float>::infinity();
    return width == kNarrowest ? kLongestUncutWordEm * pass.em() : 0;
}

float content_extent(const LayoutResult& content)
{
    float right = 0;
    for (const PositionedGlyph& glyph : content.glyphs) {
        if (glyph.code_point != ' ')
            right = std::max(right, glyph.x + glyph.advance);
    }
    for (const PositionedImage& image : content.images)
        right = std::max(right, image.x + image.w);
    for (const PositionedMath& formula : content.math)
        right = std::max(right, formula.x + formula.size * formula.box->width);
    for (const LayoutBox& rule : content.table_rules)
        right = std::max(right, rule.x + rule.w);
    return right > 0 ? std::ceil(right) + kWidthAllowance : 0;
}

/// Takes off the space that the last paragraph leaves below content that is only text.
float tight_height(const Pass& pass, const LayoutResult& content, float height)
{
    if (content.glyphs.empty() || !content.images.empty() || !content.math.empty())
        return height;
    float bottom = 0;
    for (const PositionedGlyph& glyph : content.glyphs)
        bottom = std::max(bottom, glyph.y - pass.font(glyph.role).descender());
    for (const LayoutBox& rule : content.table_rules)
        bottom = std::max(bottom, rule.y + rule.h);
    return bottom > 0 ? std::min(height, std::ceil(bottom) + 1) : height;
}

/// A number is aligned on its first full stop, else after its last digit, else on its right edge.
void find_decimal_anchor(const LayoutResult& content, CellMeasure& measure)
{
    std::optional<float> point;
    std::optional<float> digits_end;
    float right = 0;
    for (const PositionedGlyph& glyph : content.glyphs) {
        if (std::abs(glyph.y - measure.baseline) > kHalfPixel)
            return;
        if (glyph.code_point == ' ')
            continue;
        right = std::max(right, glyph.x + glyph.advance);
        if (glyph.code_point == '.' && !point)
            point = glyph.x;
        if (glyph.code_point >= '0' && glyph.code_point <= '9')
            digits_end = glyph.x + glyph.advance;
    }
    measure.one_line = !content.glyphs.empty() && content.images.empty();
    measure.anchor = point.value_or(digits_end.value_or(right));
    measure.right_part = right - measure.anchor;
}

struct CellContent {
    float bottom = 0;
    bool has_floats = false;
};

CellContent lay_out_content(Pass& pass, NodeId cell, BlockAlign align, Column column, float y)
{
    const ScopeGuard guard(pass);
    pass.scope.line_align = align;
    ++pass.scope.table_depth;
    Floats outer = std::exchange(pass.floats, {});
    const float bottom = layout_node(pass, cell, column, y);
    const Floats own = std::exchange(pass.floats, std::move(outer));
    return {std::max(bottom, own.bottom()), own.size() > 0};
}

CellMeasure try_out(Pass& pass, NodeId cell, float width)
{
    const ScopeGuard guard(pass);
    pass.scope.measuring = true;
    pass.scope.viewport = {};
    pass.scope.uncut_word_width = uncut_word_width(pass, width);
    LayoutResult content;
    LayoutResult* const page = std::exchange(pass.out, &content);
    const auto [bottom, has_floats] =
        lay_out_content(pass, cell, BlockAlign::Start, {0, std::max(width, 1.0f)}, 0);
    pass.out = page;

    CellMeasure measure{.width = content_extent(content),
                        .height = has_floats ? bottom : tight_height(pass, content, bottom),
                        .baseline = content.glyphs.empty() ? 0 : content.glyphs.front().y};
    find_decimal_anchor(content, measure);
    return measure;
}

CellMeasure recall_or_try_out(Pass& pass, NodeId cell, float width)
{
    // The plan of a table that is in no cell asks for each width once; only a table inside another is
    // measured again with every measurement of the cell that holds it.
    if (pass.scope.table_depth == 0)
        return try_out(pass, cell, width);
    const NodeAtWidth key{cell, width};
    if (const auto known = pass.memo.cells.find(key); known != pass.memo.cells.end())
        return known->second;
    const CellMeasure measure = try_out(pass, cell, width);
    pass.memo.cells.emplace(key, measure);
    return measure;
}

}  // namespace

float layout_cell_alone(Pass& pass, NodeId cell, BlockAlign align, Column column, float y)
{
    return lay_out_content(pass, cell, align, column, y).bottom;
}

CellMeasure measure_cell(Pass& pass, NodeId cell, float width)
{
    return recall_or_try_out(pass, cell, std::max(width, 1.0f));
}

float narrowest_width(Pass& pass, NodeId cell, WordCuts cuts)
{
    return recall_or_try_out(pass, cell, cuts == WordCuts::LongOnes ? kNarrowest : kNarrowestWhole).width;
}

}  // namespace quorvel::flow

#include "layout/tables/kept_cells.h"

#include <algorithm>
#include <cmath>

#include "layout/layout_result.h"
#include "layout/text/line_setter.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {
namespace {

/// How far, in ems, the rows in view keep clear of the bottom of the band: a line of theirs that begins
/// in the band is set in it, and none begins above its row's top or below its bottom.
constexpr double kClearOfBandEms = 1;

bool within(const std::vector<double>& edges, double top, double bottom, double clear)
{
    return !edges.empty() && edges.front() >= top && edges.back() + clear <= bottom;
}

}  // namespace

bool may_take_over_cells(const Pass& pass, const PlacedCells& placed, const CellsPlacedFrom& now,
                         std::size_t first_row, const std::vector<double>& row_edges)
{
    const LayoutResult* const earlier = pass.earlier;
    if (!earlier || pass.out != pass.whole || pass.scope.table_depth != 0 || earlier->generation == 0 ||
        placed.generation != earlier->generation || placed.from != now ||
        placed.column_edges.size() != now.columns + 1 || placed.first_row != first_row ||
        placed.row_edges.size() != row_edges.size() || row_edges.empty() ||
        placed.row_edges.front() != row_edges.front() || placed.first_glyph >= placed.end_glyph ||
        placed.end_glyph > earlier->glyphs.size())
        return false;
    const LayoutViewport band = pass.band();
    const double clear = kClearOfBandEms * pass.em();
    return band.limited() && within(row_edges, band.band_top(), band.band_bottom(), clear) &&
           within(placed.row_edges, placed.band_top, placed.band_bottom, clear);
}

bool may_move_across(std::span<const PositionedGlyph> glyphs, Column was, Column now)
{
    // In the least room, every line of a cell breaks where it did wherever the column stands, and none has
    // room for a mark at its end; a line starts at its column's left edge where the cell's lines are set
    // from there.
    if (was.width != kLeastCellRoom || now.width != kLeastCellRoom)
        return false;
    const auto told = [](double x) { return std::abs(x) < kPlacesTellOffsetsWithin; };
    return std::ranges::all_of(glyphs, [&](const PositionedGlyph& glyph) {
        const double offset = offset_from_place(glyph.x, was.x);
        return told(glyph.x) && told(now.x + offset) && static_cast<float>(was.x + offset) == glyph.x;
    });
}

void move_across(std::span<PositionedGlyph> glyphs, Column was, Column now)
{
    for (PositionedGlyph& glyph : glyphs)
        glyph.x = static_cast<float>(now.x + offset_from_place(glyph.x, was.x));
}

bool sets_text_alone(const Pass& pass, const NodeView& cell)
{
    if (cell.kind != NodeKind::Cell || !cell.children.empty() || !cell.style().empty() ||
        cell.id == pass.request.cut)
        return false;
    return std::ranges::all_of(cell.spans, [](const InlineSpan& span) {
        switch (span.kind) {
        case InlineKind::Text:
        case InlineKind::Em:
        case InlineKind::Strong:
        case InlineKind::Strike:
        case InlineKind::Code: return !holds_scheme_mark(span.text);
        default: return false;
        }
    });
}

}  // namespace quorvel::flow

#include "layout/tables/kept_cells.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "layout/layout_result.h"
#include "layout/text/line_setter.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/set_paragraphs.h"

namespace quorvel::flow {
namespace {

/// How far, in ems, the rows in view keep clear of the bottom of the band: a line of theirs that begins
/// in the band is set in it, and none begins above its row's top or below its bottom.
constexpr double kClearOfBandEms = 1;

/// The depth of each glyph's line below its cell's top, told from the cell's glyphs in their order, where a
/// line begins at each glyph whose baseline is not the one before's.
class LineDepths {
public:
    explicit LineDepths(double pitch) : pitch_(pitch) {}

    double of(const PositionedGlyph& glyph)
    {
        if (baseline_ && glyph.y != *baseline_)
            depth_ += pitch_;
        baseline_ = glyph.y;
        return depth_;
    }

private:
    double pitch_;
    double depth_ = 0;
    std::optional<double> baseline_;
};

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

bool may_move(std::span<const PositionedGlyph> glyphs, CellPlace was, CellPlace now, CellLines lines)
{
    const bool across = was.column.x != now.column.x || was.column.width != now.column.width;
    const bool down = was.top != now.top;
    // In the least room, every line of a cell breaks where it did wherever the column stands, and none has
    // room for a mark at its end.
    if (across && (was.column.width != kLeastCellRoom || now.column.width != kLeastCellRoom))
        return false;
    const auto told = [](double x) { return std::abs(x) < kPlacesTellOffsetsWithin; };
    LineDepths depths(lines.pitch);
    return std::ranges::all_of(glyphs, [&](const PositionedGlyph& glyph) {
        const double offset = offset_from_place(glyph.x, was.column.x);
        const double depth = depths.of(glyph);
        return (!across || (told(glyph.x) && told(now.column.x + offset) &&
                            static_cast<float>(was.column.x + offset) == glyph.x)) &&
               (!down || glyph.y == baseline_at(was.top, depth, *lines.font));
    });
}

void move_cell(std::span<PositionedGlyph> glyphs, CellPlace was, CellPlace now, CellLines lines)
{
    const bool across = was.column.x != now.column.x;
    const bool down = was.top != now.top;
    LineDepths depths(lines.pitch);
    for (PositionedGlyph& glyph : glyphs) {
        if (across)
            glyph.x = static_cast<float>(now.column.x + offset_from_place(glyph.x, was.column.x));
        if (down)
            glyph.y = baseline_at(now.top, depths.of(glyph), *lines.font);
    }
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

/*
 * Sets a matrix by first setting its cells in one shared style, then planning the columns from all
 * of them, and only then placing rows, since a column's x depends on the widest cell of the
 * columns before it. Rows hang down from the baseline one under another, and the finished stack is
 * shifted so that its middle lies on the math axis. Gaps and struts scale with the cells' style,
 * not the outer one.
 */
#include <algorithm>

#include "typeset/math/math_setter.h"

namespace quorvel::math {
namespace {

using CellStyle = MathNode::CellStyle;

/// No row is lower or shallower than TeX's strut.
constexpr float kStrutHeight = 0.84f;
constexpr float kStrutDepth = 0.36f;

constexpr float kColumnGap = 1;
constexpr float kSmallColumnGap = 0.5f;
constexpr float kGapBetweenEquations = 2;

struct Column {
    char align = 'c';
    float x = 0;
    float width = 0;

    float x_of(const Box& cell) const
    {
        if (align == 'l')
            return x;
        // The slack goes wholly to the left for 'r' and is halved for any other letter: in a
        // column 3 wide, a cell 1 wide starts 2 or 1 in.
        return x + (width - cell.width) / (align == 'r' ? 1.0f : 2.0f);
    }
};

Style style_of_cells(CellStyle cells, Style outer)
{
    switch (cells) {
    case CellStyle::Display: return {MathStyle::Display};
    case CellStyle::Script: return {MathStyle::Script};
    case CellStyle::Text: break;
    }
    return outer.is_script() ? outer : Style{MathStyle::Text};
}

float gap_between(const Column& left, const Column& right, CellStyle cells)
{
    if (cells == CellStyle::Script)
        return kSmallColumnGap;
    if (cells == CellStyle::Display && left.align == 'r' && right.align == 'l')
        return 0;
    if (cells == CellStyle::Display && left.align == 'l' && right.align == 'r')
        return kGapBetweenEquations;
    return kColumnGap;
}

std::vector<Column> plan_columns(const MathNode& matrix, std::span<const Box> cells, float k)
{
    std::vector<Column> columns(static_cast<std::size_t>(matrix.cols));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Column& column = columns[i % columns.size()];
        column.width = std::max(column.width, cells[i].width);
    }
    for (std::size_t i = 0; i < std::min(columns.size(), matrix.align.size()); ++i)
        columns[i].align = matrix.align.view()[i];
    // Needs the alignments filled in, as a gap depends on both neighbours' letters. Display cells
    // aligned rlrl with widths 1, 2, 1, 2 at k = 1 start at 0, 1, 5 and 6.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        const Column& left = columns[i - 1];
        columns[i].x = left.x + left.width + k * gap_between(left, columns[i], matrix.cell_style);
    }
    return columns;
}

Box set_row(std::span<const Box> cells, std::span<const Column> columns, float k)
{
    Box row{.width = columns.back().x + columns.back().width,
            .height = kStrutHeight * k,
            .depth = kStrutDepth * k};
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.put(cells[i], columns[i].x_of(cells[i]), 0);
    return row;
}

}  // namespace

Box Layout::matrix(const MathNode& node, Style style) const
{
    // The steps below rely on at least one column: they take a remainder by the column count and
    // read the last column.
    if (node.cols < 1)
        return {};
    const Style cell_style = style_of_cells(node.cell_style, style);
    const float k = scale(cell_style);
    std::vector<Box> cells;
    for (std::size_t i = 0; i < node.children.size(); ++i)
        cells.push_back(child(node, i, cell_style));
    const std::vector<Column> columns = plan_columns(node, cells, k);

    Box box;
    // Cells at the end that do not fill a row are not placed, though they still widen their
    // columns.
    for (std::span<const Box> rest = cells; rest.size() >= columns.size();
         rest = rest.subspan(columns.size())) {
        const Box row = set_row(rest, columns, k);
        // The row's top meets the bottom of the stack: two strut-high rows at k = 1 get baselines
        // at -0.84 and -2.04.
        box.put(row, 0, -(box.depth + row.height));
    }
    box.centre_on(axis_height(cell_style));
    return box;
}

}  // namespace quorvel::math

#include "layout/tables/table_plan.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

#include "document/node_building.h"
#include "document/text_queries.h"
#include "document/text_scanning.h"
#include "foundation/text.h"
#include "layout/handles.h"
#include "layout/tables/cell_measurement.h"

namespace quorvel::flow {
namespace {

constexpr float kMinPadding = 4;
constexpr float kPadXEm = 0.4f;
constexpr float kPadYEm = 0.3f;
constexpr float kMinContentEm = 0.75f;
constexpr float kMinWeight = 0.15f;
constexpr float kMaxWeight = 20;
constexpr int kFullWidthPercent = 100;

using Cell = TablePlan::Cell;

float sum(std::span<const float> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0f);
}

void scale_to(std::vector<float>& widths, float total)
{
    const float before = sum(widths);
    for (float& width : widths)
        width = before > 0 ? width * total / before : total / widths.size();
}

bool is_header_cell(const Node& cell)
{
    return cell.level != 0;
}

bool has_only_header_cells(const Document& doc, NodeId row)
{
    const std::vector<NodeId> cells = children_of_kind(doc, doc.get(row), NodeKind::Cell);
    return !cells.empty() &&
           std::ranges::all_of(cells, [&](NodeId id) { return is_header_cell(doc.get(id)); });
}

/// The rows marked as head; if none is marked at all, the leading rows of header cells above a body.
std::vector<bool> find_header_rows(const Document& doc, const std::vector<NodeId>& rows)
{
    std::vector<bool> header(rows.size());
    if (std::ranges::any_of(rows, [&](NodeId row) { return doc.get(row).level != 0; })) {
        for (std::size_t index = 0; index < rows.size(); ++index)
            header[index] = doc.get(rows[index]).level == kHeadRow;
        return header;
    }
    const auto body =
        std::ranges::find_if_not(rows, [&](NodeId row) { return has_only_header_cells(doc, row); });
    if (body != rows.end())
        std::fill_n(header.begin(), body - rows.begin(), true);
    return header;
}

std::optional<std::size_t> find_weight_row(const TableGrid& grid)
{
    std::vector<std::uint32_t> plain_cells(grid.rows.size());
    for (const GridCell& cell : grid.cells) {
        if (cell.colspan == 1 && cell.rowspan == 1 && ++plain_cells[cell.row] == grid.columns)
            return cell.row;
    }
    return std::nullopt;
}

std::string first_known(std::string (*canonical)(std::string_view),
                        std::initializer_list<std::string_view> words)
{
    for (std::string_view word : words) {
        if (std::string known = word.empty() ? "" : canonical(word); !known.empty())
            return known;
    }
    return {};
}

CellAlign horizontal_align(const Node& table, const Node& row, const Node& cell, const GridCell& place)
{
    const std::string_view letter =
        place.col < table.cols.size() ? table.cols.view().substr(place.col, 1) : "";
    const std::string align = first_known(canonical_align, {cell.align, row.align, letter});
    if (align == "decimal") {
        const bool is_datum = !is_header_cell(cell) && place.colspan == 1;
        return is_datum || !cell.align.empty() ? CellAlign::Decimal : CellAlign::Center;
    }
    if (align == "center")
        return CellAlign::Center;
    return align == "right" ? CellAlign::Right : CellAlign::Left;
}

CellVAlign vertical_align(const Node& table, const Node& row, const Node& cell)
{
    const std::string align = first_known(canonical_valign, {cell.valign, row.valign, table.valign});
    if (align == "middle")
        return CellVAlign::Middle;
    if (align == "baseline")
        return CellVAlign::Baseline;
    return align == "bottom" || (align.empty() && is_header_cell(cell)) ? CellVAlign::Bottom
                                                                        : CellVAlign::Top;
}

/// Aligns on the decimal point every column that holds nothing but right-aligned numbers.
void align_number_columns(const Document& doc, TablePlan& plan)
{
    enum class Content { Unknown, Numbers, Other };
    std::vector<Content> columns(plan.grid.columns, Content::Unknown);
    const auto is_datum = [&](const Cell& cell) {
        return cell.colspan == 1 && !is_header_cell(doc.get(cell.node));
    };
    for (const Cell& cell : plan.cells) {
        if (!is_datum(cell) || columns[cell.col] == Content::Other)
            continue;
        if (const std::string text = plain_text(doc, cell.node); !is_blank(text))
            columns[cell.col] =
                cell.halign == CellAlign::Right && numeric_text(text) ? Content::Numbers : Content::Other;
    }
    for (Cell& cell : plan.cells) {
        if (is_datum(cell) && columns[cell.col] == Content::Numbers)
            cell.halign = CellAlign::Decimal;
    }
}

/// Measures every cell in a column of `width`, and answers the room that each column's numbers need.
std::vector<float> measure_cells(Pass& pass, TablePlan& plan, float width)
{
    std::vector<float> number_widths(plan.grid.columns);
    plan.decimal_right.resize(plan.grid.columns);
    for (Cell& cell : plan.cells) {
        cell.content = measure_cell(pass, cell.node, width);
        if (cell.halign != CellAlign::Decimal)
            continue;
        if (!cell.content.one_line) {
            cell.halign = CellAlign::Right;
            continue;
        }
        number_widths[cell.col] = std::max(number_widths[cell.col], cell.content.anchor);
        plan.decimal_right[cell.col] = std::max(plan.decimal_right[cell.col], cell.content.right_part);
    }
    for (std::size_t col = 0; col < number_widths.size(); ++col)
        number_widths[col] += plan.decimal_right[col];
    return number_widths;
}

/// The column widths that hold the numbers, and of every cell as much as `content_width` says.
template <typename ContentWidth>
std::vector<float> widths_holding(const Pass& pass, const TablePlan& plan, std::vector<float> widths,
                                  ContentWidth content_width)
{
    for (float& width : widths)
        width = std::max(width, kMinContentEm * pass.em()) + 2 * plan.pad_x;
    for (const Cell& cell : plan.cells) {
        if (cell.colspan == 1)
            widths[cell.col] = std::max(widths[cell.col], content_width(cell) + 2 * plan.pad_x);
    }
    for (const Cell* cell : spanning_cells(plan, &GridCell::colspan))
        grow_to_hold(std::span(widths).subspan(cell->col, cell->colspan),
                     content_width(*cell) + 2 * plan.pad_x);
    return widths;
}

/// What the columns that cannot all have what they ask for get of a width.
struct Shares {
    std::vector<float> widths;
    std::vector<bool> settled;  ///< Those that were given all they asked for.
    float left = 0;             ///< What the others share.
};

/// Gives what they ask for to the columns that ask for no more than an even share of what is left, the
/// most modest first, as long as the others can still have their `floor`. A short word or number then
/// stays whole, and on one line, while a column with more in it gives way.
Shares settle_modest_columns(const std::vector<float>& asks, const std::vector<float>& floor, float available)
{
    Shares shares{asks, std::vector<bool>(asks.size()), available};
    std::vector<std::size_t> order(asks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, {}, [&](std::size_t col) { return asks[col]; });
    float floor_of_others = sum(floor);
    std::size_t open = order.size();
    for (const std::size_t col : order) {
        floor_of_others -= floor[col];
        if (asks[col] * open > shares.left || shares.left - asks[col] < floor_of_others)
            break;
        shares.settled[col] = true;
        shares.left -= asks[col];
        --open;
    }
    return shares;
}

/// Shares out a width too small for the natural widths: each column keeps at least its narrowest, and the
/// columns that are not settled at their natural width take part of the way towards it. When even the
/// narrowest widths do not fit, the widest give way, down below their narrowest.
std::vector<float> squeeze(const std::vector<float>& natural, std::vector<float> least, float available)
{
    std::ranges::transform(least, natural, least.begin(), std::ranges::min);
    const bool narrowest_fit = sum(least) < available;
    Shares shares = narrowest_fit ? settle_modest_columns(natural, least, available)
                                  : settle_modest_columns(least, std::vector<float>(least.size()), available);
    float least_open = 0;
    float natural_open = 0;
    for (std::size_t col = 0; col < least.size(); ++col) {
        if (!shares.settled[col]) {
            least_open += least[col];
            natural_open += natural[col];
        }
    }
    const float share =
        natural_open > least_open ? (shares.left - least_open) / (natural_open - least_open) : 0;
    const float scale = least_open > 0 ? shares.left / least_open : 0;
    for (std::size_t col = 0; col < least.size(); ++col) {
        if (shares.settled[col])
            continue;
        shares.widths[col] =
            narrowest_fit ? least[col] + share * (natural[col] - least[col]) : least[col] * scale;
    }
    return shares.widths;
}

std::vector<float> column_widths(Pass& pass, const Node& table, TablePlan& plan, float width)
{
    const std::vector<float> numbers = measure_cells(pass, plan, width - 2 * plan.pad_x);
    std::vector<float> natural =
        widths_holding(pass, plan, numbers, [](const Cell& cell) { return cell.content.width; });
    const int percent = table.width > 0 ? std::min(table.width, kFullWidthPercent) : kFullWidthPercent;
    const float available = std::max(width, 0.0f) * percent / kFullWidthPercent;
    if (sum(natural) <= available) {
        if (table.width > 0)
            scale_to(natural, available);
        return natural;
    }
    const auto narrowest = [&](WordCuts cuts) {
        return widths_holding(pass, plan, numbers, [&](const Cell& cell) {
            return cell.halign == CellAlign::Decimal ? cell.content.width
                                                     : narrowest_width(pass, cell.node, cuts);
        });
    };
    std::vector<float> least = narrowest(WordCuts::None);
    if (sum(least) >= available) {
        // Where the columns cannot hold every word whole, those with the widest words cut their long ones,
        // one column after the other, until the rest fit whole.
        const std::vector<float> cut = narrowest(WordCuts::LongOnes);
        std::vector<std::size_t> widest(least.size());
        std::iota(widest.begin(), widest.end(), std::size_t{0});
        std::ranges::stable_sort(widest, std::ranges::greater{}, [&](std::size_t col) { return least[col]; });
        for (const std::size_t col : widest) {
            if (sum(least) < available)
                break;
            least[col] = cut[col];
        }
    }
    return squeeze(natural, std::move(least), available);
}

void apply_weights(const Document& doc, TablePlan& plan)
{
    if (!plan.weight_row)
        return;
    const std::span<const NodeId> cells = plan.grid.row_slots(*plan.weight_row);
    if (std::ranges::none_of(cells, [&](NodeId id) { return has_column_weight(doc.get(id)); }))
        return;
    const float total = sum(plan.widths);
    std::ranges::transform(cells, plan.widths.begin(), [&](NodeId id) { return column_weight(doc.get(id)); });
    scale_to(plan.widths, total);
}

void measure_wrapped_cells(Pass& pass, TablePlan& plan)
{
    for (Cell& cell : plan.cells) {
        const float room = sum(std::span(plan.widths).subspan(cell.col, cell.colspan)) - 2 * plan.pad_x;
        if (cell.content.width <= room + kHalfPixel)
            continue;
        const CellMeasure wrapped = measure_cell(pass, cell.node, room);
        cell.content.height = wrapped.height;
        cell.content.baseline = wrapped.baseline;
    }
}

}  // namespace

TablePlan plan_table(Pass& pass, const Node& table, float width)
{
    const Document& doc = pass.doc;
    TablePlan plan{.grid = build_table_grid(doc, table.id),
                   .pad_x = std::max(kMinPadding, std::round(kPadXEm * pass.em())),
                   .pad_y = std::max(kMinPadding, std::round(kPadYEm * pass.em()))};
    if (plan.grid.columns == 0)
        return plan;
    plan.header_rows = find_header_rows(doc, plan.grid.rows);
    plan.weight_row = find_weight_row(plan.grid);
    {
        const std::vector<GridCell> places = std::exchange(plan.grid.cells, {});
        plan.cells.reserve(places.size());
        for (const GridCell& place : places) {
            const Node& row = doc.get(plan.grid.rows[place.row]);
            const Node& cell = doc.get(place.node);
            plan.cells.push_back(
                {place, horizontal_align(table, row, cell, place), vertical_align(table, row, cell)});
        }
    }
    align_number_columns(doc, plan);
    plan.widths = column_widths(pass, table, plan, width);
    apply_weights(doc, plan);
    plan.total_width = sum(plan.widths);
    measure_wrapped_cells(pass, plan);
    return plan;
}

float column_weight(const Node& cell)
{
    return std::clamp(cell.scale, kMinWeight, kMaxWeight);
}

void grow_to_hold(std::span<float> sizes, float needed)
{
    const float shortfall = std::max(needed - sum(sizes), 0.0f);
    for (float& size : sizes)
        size += shortfall / sizes.size();
}

std::vector<const Cell*> spanning_cells(const TablePlan& plan, std::uint32_t GridCell::*span)
{
    std::vector<const Cell*> cells;
    for (const Cell& cell : plan.cells) {
        if (cell.*span > 1)
            cells.push_back(&cell);
    }
    std::ranges::stable_sort(cells, {}, [&](const Cell* cell) { return cell->*span; });
    return cells;
}

}  // namespace quorvel::flow

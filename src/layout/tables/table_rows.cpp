#include "layout/tables/table_rows.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "layout/tables/row_runs.h"
#include "layout/tables/sizes.h"

namespace quorvel::flow {
namespace {

/// What a row has beyond its padding, for the rules.
constexpr double kRuleAllowance = 2;

using Cell = TablePlan::Cell;

double height_needed(const TablePlan& plan, const Cell& cell)
{
    const double drop = shares_baseline(cell) ? plan.rows.baselines[plan.row(cell)] - plan.baseline(cell) : 0;
    return least_row_height(plan) + cell.height + drop;
}

/// Gives the rows the heights that their tops are summed from, where any differs from what it was.
void take_heights(TableRows& rows, std::vector<double> heights)
{
    if (rows.version != 0 && heights == rows.heights)
        return;
    rows.heights = std::move(heights);
    rows.tops = std::make_shared<const RowTops>(rows.heights);
    rows.version = new_stamp();
}

/// The cells that begin in a row, in a plan whose cells each span one row.
std::span<const Cell> cells_of_row(const TablePlan& plan, std::uint32_t row)
{
    return {plan.first_at_or_below(row), plan.first_at_or_below(row + 1)};
}

}  // namespace

double least_row_height(const TablePlan& plan)
{
    return 2 * plan.pad_y + kRuleAllowance;
}

bool shares_baseline(const Cell& cell)
{
    return cell.valign == CellVAlign::Baseline && cell.rowspan == 1;
}

void settle_rows(TablePlan& plan)
{
    TableRows& rows = plan.rows;
    rows.baselines.assign(plan.cell_baselines.empty() ? 0 : plan.row_ids().size(), 0);
    rows.most_spanned = 1;
    for (const Cell& cell : plan.cells) {
        rows.most_spanned = std::max<std::uint32_t>(rows.most_spanned, cell.rowspan);
        if (shares_baseline(cell)) {
            double& baseline = rows.baselines[plan.row(cell)];
            baseline = std::max(baseline, plan.baseline(cell));
        }
    }
    std::vector<double> heights(plan.row_ids().size(), least_row_height(plan));
    for (const Cell& cell : plan.cells) {
        if (cell.rowspan == 1) {
            double& height = heights[plan.row(cell)];
            height = std::max(height, height_needed(plan, cell));
        }
    }
    for (const Cell* cell : cells_spanning_rows(plan))
        grow_to_hold(std::span(heights).subspan(plan.row(*cell), cell->rowspan), height_needed(plan, *cell));
    take_heights(rows, std::move(heights));
}

void settle_rows(TablePlan& plan, std::span<const std::uint32_t> changed)
{
    if (plan.rows.most_spanned > 1) {
        settle_rows(plan);
        return;
    }
    std::vector<std::uint32_t> resized;
    // A column that moved may have changed most rows of a long table: the cells of each are asked for some
    // rows before their turn, where a row's cells most often begin.
    constexpr std::size_t kRowsAhead = 8;
    for (std::size_t at = 0; at < changed.size(); ++at) {
        if (at + kRowsAhead < changed.size() && !plan.cells.empty())
            __builtin_prefetch(
                plan.cells.data() +
                std::min<std::size_t>(std::size_t{changed[at + kRowsAhead]} * plan.grid.columns,
                                      plan.cells.size() - 1));
        const std::uint32_t row = changed[at];
        const std::span<const Cell> cells = cells_of_row(plan, row);
        if (!plan.rows.baselines.empty()) {
            double& baseline = plan.rows.baselines[row];
            baseline = 0;
            for (const Cell& cell : cells) {
                if (shares_baseline(cell))
                    baseline = std::max(baseline, plan.baseline(cell));
            }
        }
        double& height = plan.rows.heights[row];
        const double was = height;
        height = least_row_height(plan);
        for (const Cell& cell : cells)
            height = std::max(height, height_needed(plan, cell));
        if (height != was)
            resized.push_back(row);
    }
    if (resized.empty())
        return;
    TableRows& rows = plan.rows;
    rows.tops = std::make_shared<const RowTops>(rows.tops->resummed(rows.heights, resized));
    rows.version = new_stamp();
}

std::vector<const Cell*> cells_spanning_rows(const TablePlan& plan)
{
    std::vector<const Cell*> cells;
    for (const Cell& cell : plan.cells) {
        if (cell.rowspan > 1)
            cells.push_back(&cell);
    }
    std::ranges::stable_sort(cells, {}, &Cell::rowspan);
    return cells;
}

}  // namespace quorvel::flow

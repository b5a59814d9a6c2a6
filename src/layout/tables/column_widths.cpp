#include "layout/tables/column_widths.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "layout/tables/sizes.h"

namespace quorvel::flow {
namespace {

constexpr double kMinContentEm = 0.75;
constexpr int kFullWidthPercent = 100;

using Cell = TablePlan::Cell;

double floor_width(const Pass& pass, const TablePlan& plan, double numbers)
{
    return std::max(numbers, kMinContentEm * pass.em()) + 2 * plan.pad_x;
}

/// The column widths that hold the numbers and every cell at the width that `counts` has of the cells that
/// span one column, and `spanning_width` of the others.
template <typename SpanningWidth>
std::vector<double> counted_widths(const Pass& pass, const TablePlan& plan, const ColumnWidthCounts& counts,
                                   SpanningWidth spanning_width)
{
    const ColumnFacts& facts = plan.facts;
    std::vector<double> widths(plan.grid.columns);
    for (std::size_t col = 0; col < widths.size(); ++col) {
        widths[col] = floor_width(pass, plan, facts.number_room(col));
        if (const std::optional<double> widest = counts.widest(col))
            widths[col] = std::max(widths[col], *widest + 2 * plan.pad_x);
    }
    for (const std::size_t index : facts.spanning_cells()) {
        const Cell& cell = plan.cells[index];
        grow_to_hold(std::span(widths).subspan(plan.col(cell), cell.colspan),
                     spanning_width(cell) + 2 * plan.pad_x);
    }
    return widths;
}

/// The column widths that hold the numbers and every cell at its natural width.
std::vector<double> natural_widths(const Pass& pass, const TablePlan& plan)
{
    return counted_widths(pass, plan, plan.facts.natural_counts(),
                          [](const Cell& cell) { return cell.width; });
}

/// The column widths that hold the numbers and every cell at its narrowest with its words whole.
std::vector<double> narrowest_widths(const Pass& pass, const TablePlan& plan)
{
    return counted_widths(pass, plan, plan.facts.narrowest_counts(),
                          [&](const Cell& cell) { return plan.facts.narrowest_whole(plan, cell); });
}

double available_width(const NodeView& table, double width)
{
    const int percent = table.width() > 0 ? std::min(table.width(), kFullWidthPercent) : kFullWidthPercent;
    return std::max(width, 0.0) * percent / kFullWidthPercent;
}

/// The column widths that hold the numbers and every cell at its narrowest with its long words cut.
std::vector<double> cut_widths(const Pass& pass, const TablePlan& plan)
{
    return counted_widths(pass, plan, plan.facts.cut_counts(),
                          [&](const Cell& cell) { return plan.facts.narrowest_cut(plan, cell); });
}

/// The sum of widths of which one after another changes, kept as it goes rather than added up again, so
/// that giving way column by column in a table of many columns costs as much as its columns. Where the sum
/// kept lies close enough to a bound for its rounding to matter, the widths are added up afresh, so that
/// it tells what a fresh sum would.
class RunningTotal {
public:
    explicit RunningTotal(const std::vector<double>& widths) : widths_(widths), total_(sum(widths)) {}

    bool below(double bound) const
    {
        constexpr double kRoundingRoom = 1e-9;
        if (std::abs(total_ - bound) > kRoundingRoom * std::max({std::abs(total_), std::abs(bound), 1.0}))
            return total_ < bound;
        return sum(widths_) < bound;
    }

    /// Sets one of the widths summed, which must be one of theirs.
    void replace(double& width, double now)
    {
        total_ += now - width;
        width = now;
    }

private:
    const std::vector<double>& widths_;
    double total_ = 0;
};

/// What the columns that cannot all have what they ask for get of a width.
struct Shares {
    std::vector<double> widths;
    std::vector<bool> settled;  ///< Those that were given all they asked for.
    double left = 0;            ///< What the others share.
};

/// Gives what they ask for to the columns that ask for no more than an even share of what is left, the
/// most modest first, as long as the others can still have their `floor`. A short word or number then
/// stays whole, and on one line, while a column with more in it gives way.
Shares settle_modest_columns(const std::vector<double>& asks, const std::vector<double>& floor,
                             double available)
{
    Shares shares{asks, std::vector<bool>(asks.size()), available};
    std::vector<std::size_t> order(asks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, {}, [&](std::size_t col) { return asks[col]; });
    double floor_of_others = sum(floor);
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
std::vector<double> squeeze(const std::vector<double>& natural, std::vector<double> least, double available)
{
    std::ranges::transform(least, natural, least.begin(), std::ranges::min);
    const bool narrowest_fit = sum(least) < available;
    Shares shares = narrowest_fit
                        ? settle_modest_columns(natural, least, available)
                        : settle_modest_columns(least, std::vector<double>(least.size()), available);
    double least_open = 0;
    double natural_open = 0;
    for (std::size_t col = 0; col < least.size(); ++col) {
        if (!shares.settled[col]) {
            least_open += least[col];
            natural_open += natural[col];
        }
    }
    const double share =
        natural_open > least_open ? (shares.left - least_open) / (natural_open - least_open) : 0;
    const double scale = least_open > 0 ? shares.left / least_open : 0;
    for (std::size_t col = 0; col < least.size(); ++col) {
        if (shares.settled[col])
            continue;
        shares.widths[col] =
            narrowest_fit ? least[col] + share * (natural[col] - least[col]) : least[col] * scale;
    }
    return shares.widths;
}

/// The column widths that follow from what the plan knows of its cells, where that is enough: where the
/// natural widths do not fit, the narrowest must be known, and must fit with every word whole.
std::optional<std::vector<double>> widths_from_facts(const Pass& pass, const NodeView& table, TablePlan& plan,
                                                     double width)
{
    std::vector<double> natural = natural_widths(pass, plan);
    const double available = available_width(table, width);
    plan.facts.note_widths(sum(natural) > available);
    if (!plan.facts.natural_ones_squeezed()) {
        if (table.width() > 0)
            scale_to(natural, available);
        return natural;
    }
    if (!plan.facts.knows_narrowest())
        return std::nullopt;
    std::vector<double> least = narrowest_widths(pass, plan);
    if (sum(least) >= available)
        return std::nullopt;
    return squeeze(natural, std::move(least), available);
}

std::optional<std::vector<double>> widths_from_cells(Pass& pass, const NodeView& table, TablePlan& plan,
                                                     double width, AlikeCells& alike)
{
    if (auto widths = widths_from_facts(pass, table, plan, width);
        widths || plan.facts.knows_narrowest() || !plan.facts.natural_ones_squeezed())
        return widths;
    plan.facts.narrowest_counts(pass, plan, alike);
    return widths_from_facts(pass, table, plan, width);
}

}  // namespace

std::vector<double> column_widths(Pass& pass, const NodeView& table, TablePlan& plan, double width,
                                  AlikeCells& alike)
{
    if (auto widths = widths_from_cells(pass, table, plan, width, alike))
        return std::move(*widths);
    // Where the columns cannot hold every word whole, those with the widest words cut their long ones, one
    // column after the other, until the rest fit whole.
    const double available = available_width(table, width);
    plan.facts.cut_counts(pass, plan, width - 2 * plan.pad_x, alike);
    std::vector<double> least = narrowest_widths(pass, plan);
    const std::vector<double> cut = cut_widths(pass, plan);
    std::vector<std::size_t> widest(least.size());
    std::iota(widest.begin(), widest.end(), std::size_t{0});
    std::ranges::stable_sort(widest, std::ranges::greater{}, [&](std::size_t col) { return least[col]; });
    RunningTotal total(least);
    for (const std::size_t col : widest) {
        if (total.below(available))
            break;
        total.replace(least[col], cut[col]);
    }
    return squeeze(natural_widths(pass, plan), std::move(least), available);
}

std::vector<double> honour_given_widths(Pass& pass, const NodeView& table, TablePlan& plan, double width,
                                        std::vector<double> widths, AlikeCells& alike)
{
    const std::vector<int>& given = plan.given_widths;
    if (given.empty())
        return widths;
    plan.facts.narrowest_counts(pass, plan, alike);
    const std::vector<double> natural = natural_widths(pass, plan);
    std::vector<double> least = narrowest_widths(pass, plan);
    std::ranges::transform(least, natural, least.begin(), std::ranges::min);
    const double available = available_width(table, width);
    const int asked = std::accumulate(given.begin(), given.end(), 0);
    const double per_percent = available / static_cast<double>(std::max(asked, kFullWidthPercent));

    std::vector<std::size_t> free;
    double left = available;
    for (std::size_t col = 0; col < widths.size(); ++col) {
        if (given[col] == 0) {
            free.push_back(col);
            continue;
        }
        widths[col] = std::max(static_cast<double>(given[col]) * per_percent, least[col]);
        left -= widths[col];
    }
    std::vector<double> free_natural;
    std::vector<double> free_least;
    for (const std::size_t col : free) {
        free_natural.push_back(natural[col]);
        free_least.push_back(least[col]);
    }
    left = std::max(left, 0.0);
    std::vector<double> shares =
        sum(free_natural) <= left ? free_natural : squeeze(free_natural, std::move(free_least), left);
    if (table.width() > 0 && !shares.empty())
        scale_to(shares, left);
    for (std::size_t index = 0; index < free.size(); ++index)
        widths[free[index]] = shares[index];
    if (free.empty() && table.width() > 0 && sum(widths) < available)
        scale_to(widths, available);
    return sum(widths) > available + kHalfPixel ? squeeze(widths, std::move(least), available) : widths;
}

}  // namespace quorvel::flow

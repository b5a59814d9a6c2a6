#include "layout/tables/table_planner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "layout/engine/caches.h"
#include "layout/handles.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/cell_reading.h"
#include "layout/tables/column_widths.h"
#include "layout/tables/sizes.h"
#include "layout/tables/table_rows.h"

namespace quorvel::flow {
namespace {

constexpr double kMinPadding = 4;
constexpr double kPadXEm = 0.4;
constexpr double kPadYEm = 0.3;
constexpr double kMinWeight = 0.15;
constexpr double kMaxWeight = 20;

using Cell = TablePlan::Cell;

std::optional<std::size_t> find_weight_row(const TablePlan& plan)
{
    std::vector<std::uint32_t> plain_cells(plan.row_ids().size());
    for (const Cell& cell : plan.cells) {
        if (cell.colspan == 1 && cell.rowspan == 1 && ++plain_cells[plan.row(cell)] == plan.grid.columns)
            return plan.row(cell);
    }
    return std::nullopt;
}

/// Keeps the share of the table's width that a cell of one column asks for, when no cell above did.
void note_given_width(TablePlan& plan, const NodeView& cell, const GridCell& place)
{
    if (cell.width() <= 0 || place.colspan != 1)
        return;
    std::vector<int>& given = plan.given_widths;
    given.resize(std::max<std::size_t>(given.size(), place.col + 1));
    if (given[place.col] == 0)
        given[place.col] = cell.width();
}

/// How wide the columns of a table read so far are together by nature: once wider than the table may be, its
/// columns are squeezed and some cells will wrap, so those read from then on keep the words of their
/// measures, from which their lines are broken again where they do.
class NaturalReach {
public:
    NaturalReach(double inner_width, double pad_x) : table_(inner_width + 2 * pad_x), pad_x_(pad_x) {}

    Wanted wanted() const { return reach_ > table_ ? Wanted::AllWithWords : Wanted::All; }

    void note(const GridCell& place, double width)
    {
        if (place.colspan != 1)
            return;
        if (place.col >= widest_.size()) {
            reach_ += 2 * pad_x_ * static_cast<double>(place.col + 1 - widest_.size());
            widest_.resize(place.col + 1);
        }
        if (width > widest_[place.col]) {
            reach_ += width - widest_[place.col];
            widest_[place.col] = width;
        }
    }

private:
    double table_ = 0;
    double pad_x_ = 0;
    std::vector<double> widest_{};
    double reach_ = 0;
};

/// The first slots of a table's cells while they are read a row at a time, before the grid has all its
/// columns: where each row's cells begin among the plan's, and each cell's column. A cell that stands at its
/// place among its row's and spans nothing, as each of most tables does, needs no column of its own until one
/// does not, and a table of a plain cell in every slot keeps no slots at all.
class CellSlots {
public:
    void begin_row(std::uint32_t row, std::size_t first_cell)
    {
        row_starts_.emplace_back(row, static_cast<std::uint32_t>(first_cell));
    }

    /// Notes the column of the cell `index` of the row begun last. It is asked of every cell a table reads,
    /// and of most answers at once, so it is taken in where it is asked.
    [[gnu::always_inline]] void add(const GridCell& place, std::size_t index,
                                    std::vector<std::uint32_t>& slots) const
    {
        const bool in_place =
            place.col == index - row_starts_.back().second && place.colspan == 1 && place.rowspan == 1;
        if (slots.empty() && in_place)
            return;
        add_column(place, index, slots);
    }

    /// Gives the `cells` read their first slots in a grid of that many columns: none where each is the
    /// cell's number.
    void finish(std::uint32_t columns, std::size_t cells, std::vector<std::uint32_t>& slots)
    {
        row_starts_.emplace_back(0, static_cast<std::uint32_t>(cells));
        if (slots.empty() && each_in_its_own_slot(columns))
            return;
        if (slots.empty())
            write_places(cells, slots);
        for (std::size_t start = 0; start + 1 < row_starts_.size(); ++start) {
            const std::uint32_t row_slot = row_starts_[start].first * columns;
            for (std::uint32_t index = row_starts_[start].second; index < row_starts_[start + 1].second;
                 ++index)
                slots[index] += row_slot;
        }
    }

    void clear() { row_starts_.clear(); }

private:
    /// Whether each row begins at the slot of its first cell's number and holds a cell for every column.
    bool each_in_its_own_slot(std::uint32_t columns) const
    {
        for (std::size_t start = 0; start + 1 < row_starts_.size(); ++start) {
            const auto [row, first] = row_starts_[start];
            if (first != std::size_t{row} * columns || row_starts_[start + 1].second - first != columns)
                return false;
        }
        return true;
    }

    /// Notes the column of a cell, from the first one that stands apart from its place or spans on.
    [[gnu::noinline]] void add_column(const GridCell& place, std::size_t index,
                                      std::vector<std::uint32_t>& slots) const
    {
        if (slots.empty())
            write_places(index, slots);
        slots.push_back(place.col);
    }

    /// The columns of the first `cells`, each at its place in its row.
    void write_places(std::size_t cells, std::vector<std::uint32_t>& slots) const
    {
        slots.reserve(cells);
        for (std::size_t start = 0; start < row_starts_.size(); ++start) {
            const std::size_t first = row_starts_[start].second;
            const std::size_t end = std::min<std::size_t>(
                start + 1 < row_starts_.size() ? row_starts_[start + 1].second : cells, cells);
            for (std::size_t index = first; index < end; ++index)
                slots.push_back(static_cast<std::uint32_t>(index - first));
        }
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> row_starts_{};
};

/// Places the cells of a table a row at a time, and reads the node of each while it is at hand, as those of a
/// long table are too many to stay so: the cell's alignments, its vote on its column's being one of numbers,
/// and its measure in a column of `width`, which the column facts take. Where the grid begins again, every
/// cell read is forgotten.
class CellReader {
public:
    CellReader(Pass& pass, const NodeView& table, TablePlan& plan, double width, AlikeCells& alike)
        : pass_(pass), table_(table), plan_(plan), width_(width), alike_(alike), grid_(pass.doc, table.id),
          reach_(width, plan.pad_x)
    {
        plan.cells.reserve(grid_.most_cells());
        plan.facts.begin_reading(grid_);
        data_.reserve(grid_.most_cells());
    }

    /// Reads every cell; answers which are data.
    std::vector<bool> read()
    {
        while (!grid_.done()) {
            if (!grid_.place_row())
                begin_again();
            std::vector<GridCell>& placed = grid_.placed();
            if (placed.empty())
                continue;
            read_row(placed);
            // A cell found alike with one measured before is not laid out, which would ask whether to give
            // up: each cell read counts as a block toward the next ask.
            pass_.caches.stop.give_up_if_asked(static_cast<std::uint32_t>(placed.size()));
            placed.clear();
        }
        return finish();
    }

private:
    void begin_again()
    {
        reach_ = NaturalReach(width_, plan_.pad_x);
        slots_.clear();
        plan_.cells.clear();
        plan_.cell_slots.clear();
        plan_.decimals.clear();
        plan_.cell_baselines.clear();
        plan_.given_widths.clear();
        plan_.facts.forget_read();
        data_.clear();
    }

    void read_row(std::span<const GridCell> placed)
    {
        const NodeView row = pass_.doc.get(grid_.rows()[placed.front().row]);
        if (plan_.cells.empty())
            plan_.facts.expect(grid_, placed);
        slots_.begin_row(placed.front().row, plan_.cells.size());
        for (const GridCell& place : placed)
            read_cell(row, place);
    }

    void read_cell(const NodeView& row, const GridCell& place)
    {
        const NodeView cell = pass_.doc.get(place.node);
        const auto index = static_cast<std::uint32_t>(plan_.cells.size());
        const CellAlign halign = horizontal_align(table_, row, cell, place);
        const NumberVote vote = number_vote(cell, place, halign);
        data_.push_back(is_datum(cell, place));
        note_given_width(plan_, cell, place);
        const CellVAlign valign = vertical_align(table_, row, cell);
        const CellMeasure measure = measure_cell(pass_, cell, width_, alike_, reach_.wanted());
        reach_.note(place, measure.width);
        // From the first cell set on its baseline on, every cell keeps its own.
        if (valign == CellVAlign::Baseline || !plan_.cell_baselines.empty()) {
            plan_.cell_baselines.resize(index);
            plan_.cell_baselines.push_back(measure.baseline);
        }
        // Only a number, or a cell asked to be aligned on its decimal point, may need its parts.
        if (measure.one_line && (halign == CellAlign::Decimal || vote == NumberVote::Number))
            plan_.decimals.push_back({index, measure.anchor, measure.right_part});
        plan_.facts.note_read_cell(index, place, cell.level, measure, std::max(width_, 1.0), vote);
        slots_.add(place, index, plan_.cell_slots);
        plan_.cells.push_back(Cell{.rowspan = static_cast<std::uint16_t>(place.rowspan),
                                   .colspan = static_cast<std::uint16_t>(place.colspan),
                                   .halign = halign,
                                   .valign = valign,
                                   .unbreakable = measure.unbreakable,
                                   .width = static_cast<float>(measure.width),
                                   .height = static_cast<float>(measure.height)});
    }

    std::vector<bool> finish()
    {
        plan_.grid = grid_.finish();
        // The grid placed each row into a list the plan has emptied, which kept the room of the longest row.
        plan_.grid.cells = std::vector<GridCell>{};
        slots_.finish(plan_.grid.columns, plan_.cells.size(), plan_.cell_slots);
        if (!plan_.given_widths.empty())
            plan_.given_widths.resize(plan_.grid.columns);
        return std::move(data_);
    }

    Pass& pass_;
    NodeView table_;
    TablePlan& plan_;
    double width_;
    AlikeCells& alike_;
    TableGridBuilder grid_;
    CellSlots slots_{};
    NaturalReach reach_;
    std::vector<bool> data_{};
};

/// Aligns on the decimal point every column that holds nothing but right-aligned numbers.
void align_number_columns(TablePlan& plan, const std::vector<bool>& data)
{
    for (std::size_t index = 0; index < plan.cells.size(); ++index) {
        Cell& cell = plan.cells[index];
        if (data[index] && plan.facts.numeric(plan.col(cell)))
            cell.halign = CellAlign::Decimal;
    }
}

/// Keeps the room that each column's numbers need. A cell to be
/// aligned on its decimal point that is not one line of text is set right, and only the decimal points of
/// those that are stay in the plan.
void note_natural_widths(TablePlan& plan)
{
    std::vector<double> number_widths(plan.grid.columns);
    plan.decimal_right.resize(plan.grid.columns);
    std::vector<DecimalPart> decimals;
    auto part = plan.decimals.begin();
    for (Cell& cell : plan.cells) {
        if (cell.halign != CellAlign::Decimal)
            continue;
        const std::size_t index = plan.index(cell);
        while (part != plan.decimals.end() && part->cell < index)
            ++part;
        if (part == plan.decimals.end() || part->cell != index) {
            cell.halign = CellAlign::Right;
            continue;
        }
        decimals.push_back(*part);
        const std::uint32_t col = plan.col(cell);
        number_widths[col] = std::max(number_widths[col], part->anchor);
        plan.decimal_right[col] = std::max(plan.decimal_right[col], part->right_part);
    }
    for (std::size_t col = 0; col < number_widths.size(); ++col)
        number_widths[col] += plan.decimal_right[col];
    plan.facts.keep_number_widths(std::move(number_widths));
    plan.decimals = std::move(decimals);
}

void apply_weights(const Document& doc, TablePlan& plan)
{
    if (!plan.weight_row)
        return;
    std::vector<NodeId> cells(plan.grid.columns);
    for (std::uint32_t col = 0; col < plan.grid.columns; ++col)
        cells[col] = plan.grid.slot(*plan.weight_row, col);
    if (std::ranges::none_of(cells, [&](NodeId id) { return has_column_weight(doc.get(id)); }))
        return;
    const double total = sum(plan.widths);
    std::ranges::transform(cells, plan.widths.begin(), [&](NodeId id) { return column_weight(doc.get(id)); });
    scale_to(plan.widths, total);
}

/// Where a row is among the plan's rows.
std::optional<std::uint32_t> row_index_of(std::span<const NodeId> rows, NodeId row)
{
    const std::optional<std::size_t> index = position_of(rows, row);
    if (!index)
        return std::nullopt;
    return static_cast<std::uint32_t>(*index);
}

Cell* planned_cell(const Document& doc, TablePlan& plan, NodeId id)
{
    const std::optional<std::uint32_t> row = row_index_of(plan.row_ids(), doc.get(id).parent);
    if (!row)
        return nullptr;
    const std::uint32_t row_index = *row;
    const std::uint32_t col_index = plan.grid.column_of(row_index, id);
    if (col_index == plan.grid.columns)
        return nullptr;
    const auto cell = plan.first_from_slot(row_index * plan.grid.columns + col_index);
    return cell != plan.cells.end() && plan.node(*cell) == id ? &plan.cells[plan.index(*cell)] : nullptr;
}

/// Whether a cell reads to the plan as it did, but for its contents.
bool plans_alike(const NodeView& now, const NodeView& before)
{
    return now.parent == before.parent && now.kind == before.kind && now.level == before.level &&
           now.colspan() == before.colspan() && now.rowspan() == before.rowspan() &&
           now.width() == before.width() && now.scale() == before.scale() && now.align() == before.align() &&
           now.valign() == before.valign();
}

/// Measures one edited cell again in place of what the plan knew of it. False where the edit may change more
/// than its own measure and its column's width.
bool remeasure_cell(Pass& pass, const NodeView& table, const Document& earlier, TablePlan& plan, Cell& cell,
                    double width, AlikeCells& alike)
{
    const Document& doc = pass.doc;
    const GridCell place = plan.place(cell);
    const NodeView node = doc.get(place.node);
    if (!plans_alike(node, earlier.get(place.node)) || plan.facts.numeric(place.col))
        return false;
    const CellAlign align = horizontal_align(table, doc.get(plan.row_ids()[place.row]), node, place);
    if (align == CellAlign::Decimal)
        return false;
    ColumnFacts& facts = plan.facts;
    if (facts.move_vote(place.col, number_vote(earlier, place, align), number_vote(doc, place, align)))
        return false;
    facts.forget_cell(plan, cell);
    facts.note_cell(pass, plan, cell, measure_cell(pass, node, width - 2 * plan.pad_x, alike), alike);
    return true;
}

}  // namespace

namespace {

/// Between the steps of planning a table of as many slots as the blocks between two asks, whose steps each
/// cost as much, the program is asked whether to give up.
void give_up_if_asked(Pass& pass, const TablePlan& plan)
{
    if (plan.grid.slots.size() >= StopCheck::kBlocksBetweenAsks)
        pass.caches.stop.give_up_now_if_asked();
}

}  // namespace

TablePlan plan_table(Pass& pass, const NodeView& table, double width)
{
    AlikeCells alike;
    return plan_table(pass, table, width, alike);
}

TablePlan plan_table(Pass& pass, const NodeView& table, double width, AlikeCells& alike)
{
    const Document& doc = pass.doc;
    TablePlan plan{.captions = children_of_kind(doc, table, NodeKind::Caption),
                   .pad_x = std::max(kMinPadding, std::round(kPadXEm * pass.em())),
                   .pad_y = std::max(kMinPadding, std::round(kPadYEm * pass.em()))};
    // A cell's measure does not depend on its alignment, so it is taken while the node is at hand.
    const std::vector<bool> data = CellReader(pass, table, plan, width - 2 * plan.pad_x, alike).read();
    // Once the reader's grid has let its rows go, which a wide table's lists would otherwise stand beside.
    plan.facts.finish_reading(plan);
    plan.rows.nodes = std::make_shared<const std::vector<NodeId>>(std::exchange(plan.grid.rows, {}));
    plan.rows.ascending = std::ranges::is_sorted(*plan.rows.nodes);
    if (plan.grid.columns == 0)
        return plan;
    give_up_if_asked(pass, plan);
    plan.header_rows = find_header_rows(doc, plan.row_ids());
    plan.weight_row = find_weight_row(plan);
    align_number_columns(plan, data);
    note_natural_widths(plan);
    plan.facts.note_cut_moves(pass, plan, width - 2 * plan.pad_x);
    give_up_if_asked(pass, plan);
    plan.widths =
        honour_given_widths(pass, table, plan, width, column_widths(pass, table, plan, width, alike), alike);
    apply_weights(doc, plan);
    plan.total_width = sum(plan.widths);
    give_up_if_asked(pass, plan);
    plan.facts.measure_wrapped(pass, plan, alike);
    plan.rows.list = new_stamp();
    settle_rows(plan);
    return plan;
}

namespace {

/// Reads the grid of a table and the first slot of each of its cells, as `CellReader` places them.
void read_grid(const Document& doc, const NodeView& table, TablePlan& plan)
{
    TableGridBuilder grid(doc, table.id);
    CellSlots slots;
    std::size_t cells = 0;
    while (!grid.done()) {
        if (!grid.place_row()) {
            slots.clear();
            plan.cell_slots.clear();
            cells = 0;
        }
        std::vector<GridCell>& placed = grid.placed();
        if (placed.empty())
            continue;
        slots.begin_row(placed.front().row, cells);
        for (const GridCell& place : placed)
            slots.add(place, cells++, plan.cell_slots);
        placed.clear();
    }
    plan.grid = grid.finish();
    plan.grid.cells = std::vector<GridCell>{};
    slots.finish(plan.grid.columns, cells, plan.cell_slots);
}

}  // namespace

TablePlan plan_from_measures(Pass& pass, const NodeView& table, const TableMeasures& measures)
{
    const Document& doc = pass.doc;
    TablePlan plan{.captions = children_of_kind(doc, table, NodeKind::Caption),
                   .pad_x = std::max(kMinPadding, std::round(kPadXEm * pass.em())),
                   .pad_y = std::max(kMinPadding, std::round(kPadYEm * pass.em()))};
    read_grid(doc, table, plan);
    plan.rows.nodes = std::make_shared<const std::vector<NodeId>>(std::exchange(plan.grid.rows, {}));
    plan.rows.ascending = std::ranges::is_sorted(*plan.rows.nodes);
    plan.cells.assign(measures.cells.begin(), measures.cells.end());
    plan.cell_baselines.assign(measures.cell_baselines.begin(), measures.cell_baselines.end());
    plan.decimals.assign(measures.decimals.begin(), measures.decimals.end());
    plan.header_rows = find_header_rows(doc, plan.row_ids());
    plan.weight_row = find_weight_row(plan);
    plan.decimal_right.assign(plan.grid.columns, 0.0);
    std::ranges::copy(measures.decimal_right, plan.decimal_right.begin());
    plan.widths.assign(measures.widths.begin(), measures.widths.end());
    plan.total_width = sum(plan.widths);
    plan.rows.list = new_stamp();
    settle_rows(plan);
    return plan;
}

bool replan_cells(Pass& pass, const NodeView& table, std::span<const NodeId> cells, const Document& earlier,
                  TablePlan& plan, double width, RowsToSettle settled)
{
    if (plan.grid.columns == 0)
        return false;
    AlikeCells alike;
    std::vector<Cell*> edited;
    for (const NodeId id : cells) {
        Cell* const cell = planned_cell(pass.doc, plan, id);
        if (!cell || !remeasure_cell(pass, table, earlier, plan, *cell, width, alike))
            return false;
        edited.push_back(cell);
    }
    std::vector<double> before = std::exchange(
        plan.widths,
        honour_given_widths(pass, table, plan, width, column_widths(pass, table, plan, width, alike), alike));
    apply_weights(pass.doc, plan);
    plan.total_width = sum(plan.widths);
    // Cells that fitted their columns still fit them where no column has become narrower.
    const bool none_narrower = std::ranges::equal(plan.widths, before, std::ranges::greater_equal{});
    if (plan.widths == before || (none_narrower && plan.facts.wrapped_cells() == 0)) {
        std::vector<std::uint32_t> rows;
        for (Cell* cell : edited) {
            plan.facts.wrap_if_needed(pass, plan, *cell, alike);
            rows.push_back(plan.row(*cell));
        }
        settle_rows(plan, rows);
        // The rows to settle keep what earlier changes left out of them no longer.
        settle_rows_left_out(pass, plan, width, settled);
        return true;
    }
    settle_rows(plan, plan.facts.rewrap(pass, plan, before, edited, width - 2 * plan.pad_x, alike, settled));
    return true;
}

void settle_rows_left_out(Pass& pass, TablePlan& plan, double width, RowsToSettle rows)
{
    if (!has_rows_left_out(plan))
        return;
    AlikeCells alike;
    const std::vector<double> widths = plan.widths;
    settle_rows(plan, plan.facts.rewrap(pass, plan, widths, {}, width - 2 * plan.pad_x, alike, rows));
}

bool has_rows_left_out(const TablePlan& plan)
{
    return plan.facts.has_rows_left_out();
}

double column_weight(const NodeView& cell)
{
    return std::clamp<double>(cell.scale(), kMinWeight, kMaxWeight);
}

}  // namespace quorvel::flow

#include "document/table_grid.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

struct SpanLimits {
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;

    bool operator==(const SpanLimits&) const = default;
};

constexpr SpanLimits kFullSpans{.columns = kMaxColspan, .rows = kMaxRowspan};
constexpr SpanLimits kSingleSlots{};

std::uint32_t granted_span(int asked, std::uint32_t limit)
{
    return std::min(static_cast<std::uint32_t>(std::max(asked, 1)), limit);
}

/// A grid while its cells are placed. While every row placed is regular, as `GridSlots` tells regular rows,
/// it keeps no slots, which follow from the first row's ids and the step between rows: so a long table of
/// plain rows, as a reader makes them, places its cells without a slot for each. Once a row is not, its slots
/// have room for `stride` columns in every row, which grows by doubling as wider rows come, so that a long
/// table is one allocation and moves only a few times.
struct Placing {
    TableGrid grid;
    std::vector<NodeId> slots{};
    std::size_t stride = 0;
    /// The cells of the row being placed, with the spans granted them, each where it would stand alone.
    std::vector<GridCell> asked{};
    bool kept_slots = false;
    /// Of the regular rows placed before any slot was kept.
    std::uint32_t regular_rows = 0;
    NodeId first = kNoNode;
    NodeId step = 0;

    NodeId* row_slots(std::uint32_t row) { return slots.data() + row * stride; }

    /// Places `cells` as row `row`, each in one slot, where the row is regular after those placed.
    bool place_regular_row(std::span<const GridCell> cells, std::uint32_t row)
    {
        if (kept_slots || row != regular_rows || cells.empty())
            return false;
        for (std::size_t col = 0; col < cells.size(); ++col) {
            if (cells[col].rowspan != 1 || cells[col].colspan != 1 || cells[col].node != cells[0].node + col)
                return false;
        }
        const NodeId row_first = cells[0].node;
        if (row == 0) {
            first = row_first;
        } else if (cells.size() != grid.columns) {
            return false;
        } else if (row == 1) {
            if (row_first <= first || row_first - first < grid.columns)
                return false;
            step = row_first - first;
        } else if (row_first != first + row * step) {
            return false;
        }
        grid.cells.insert(grid.cells.end(), cells.begin(), cells.end());
        grid.columns = static_cast<std::uint32_t>(cells.size());
        ++regular_rows;
        return true;
    }

    /// Keeps the slots of the regular rows placed, to place rows that are not.
    void keep_slots()
    {
        if (kept_slots)
            return;
        kept_slots = true;
        stride = grid.columns;
        slots.assign(grid.rows.size() * stride, kNoNode);
        for (std::size_t row = 0; row < regular_rows; ++row)
            for (std::size_t col = 0; col < stride; ++col)
                slots[row * stride + col] =
                    first + static_cast<NodeId>(row) * step + static_cast<NodeId>(col);
    }

    void make_room(std::size_t columns, std::size_t max_columns)
    {
        if (columns <= stride)
            return;
        const std::size_t wider = std::min(std::max<std::size_t>(columns, 2 * stride), max_columns);
        std::vector<NodeId> more(grid.rows.size() * wider, kNoNode);
        for (std::size_t row = 0; row < grid.rows.size(); ++row)
            std::copy_n(slots.begin() + row * stride, stride, more.begin() + row * wider);
        slots = std::move(more);
        stride = wider;
    }

    /// Leaves `columns` slots to a row, and hands them to the grid.
    void close_up()
    {
        if (!kept_slots && regular_rows == grid.rows.size() && regular_rows > 0) {
            grid.slots = GridSlots::regular(first, step, grid.columns, regular_rows);
            return;
        }
        keep_slots();
        for (std::size_t row = 1; row < grid.rows.size(); ++row)
            std::copy_n(slots.begin() + row * stride, grid.columns, slots.begin() + row * grid.columns);
        slots.resize(grid.rows.size() * grid.columns);
        grid.slots = GridSlots(std::move(slots), grid.columns);
    }
};

Placing grid_of_rows(std::vector<NodeId> rows)
{
    Placing placing;
    placing.grid.rows = std::move(rows);
    return placing;
}

/// Moves a cell to the right until it is clear of the cells that reach down from earlier rows.
void move_past_taken_slots(GridCell& cell, Placing& placing)
{
    const NodeId* slots = placing.row_slots(cell.row);
    for (std::uint32_t col = cell.col; col < placing.stride && col < cell.col + cell.colspan; ++col)
        if (slots[col] != kNoNode)
            cell.col = col + 1;
}

void occupy(Placing& placing, const GridCell& cell)
{
    for (std::uint32_t row = cell.row; row < cell.row + cell.rowspan; ++row)
        std::fill_n(placing.row_slots(row) + cell.col, cell.colspan, cell.node);
    placing.grid.cells.push_back(cell);
    placing.grid.columns = std::max(placing.grid.columns, cell.col + cell.colspan);
}

/// A cell of the row being placed, with the spans that it asks for.
struct RowCell {
    NodeId node = kNoNode;
    int rowspan = 1;
    int colspan = 1;
};

/// The cells among a row's children, read once: a long table's nodes are too many to stay at hand.
void read_row_cells(const Document& doc, NodeView row, std::vector<RowCell>& cells)
{
    cells.clear();
    for (const NodeId id : row.children)
        if (const NodeView node = doc.get(id); node.kind == NodeKind::Cell)
            cells.push_back({id, node.rowspan(), node.colspan()});
}

/// Places a row's cells from the left; false at the first that would make the grid too large.
bool place_row_cells(Placing& placing, std::span<const RowCell> cells, std::uint32_t row, SpanLimits limits)
{
    const std::size_t max_columns = kMaxTableSlots / placing.grid.rows.size();
    const auto rows_left = static_cast<std::uint32_t>(placing.grid.rows.size() - row);
    std::vector<GridCell>& asked_cells = placing.asked;
    asked_cells.clear();
    std::uint32_t next_col = 0;
    for (const RowCell& asked : cells) {
        asked_cells.push_back({
            .node = asked.node,
            .row = row,
            .col = next_col++,
            .rowspan = granted_span(asked.rowspan, std::min(limits.rows, rows_left)),
            .colspan = granted_span(asked.colspan, limits.columns),
        });
    }
    if (asked_cells.size() <= max_columns && placing.place_regular_row(asked_cells, row))
        return true;
    placing.keep_slots();

    // Without spans from the rows above, the cells' own spans make the row's width, and the slots have
    // room for it at once.
    std::size_t own_width = 0;
    for (const GridCell& cell : asked_cells)
        own_width += cell.colspan;
    placing.make_room(std::min(own_width, max_columns), max_columns);

    next_col = 0;
    for (GridCell cell : asked_cells) {
        cell.col = next_col;
        move_past_taken_slots(cell, placing);
        next_col = cell.col + cell.colspan;
        if (next_col > max_columns)
            return false;
        placing.make_room(next_col, max_columns);
        occupy(placing, cell);
    }
    return true;
}

}  // namespace

bool GridSlots::take_regular_rows(const std::vector<NodeId>& cells, std::size_t columns)
{
    if (columns == 0 || cells.empty() || cells.size() % columns != 0 ||
        cells.size() > std::numeric_limits<std::uint32_t>::max() || cells.front() == kNoNode)
        return false;
    const std::size_t rows = cells.size() / columns;
    const NodeId first = cells.front();
    const NodeId step = rows > 1 ? cells[columns] - first : 0;
    // Ids rise along each row and from row to row, so that no slot is empty or holds a cell of many.
    if (rows > 1 && (cells[columns] <= first || step < columns))
        return false;
    for (std::size_t row = 0; row < rows; ++row) {
        const NodeId row_first = first + row * step;
        for (std::size_t col = 0; col < columns; ++col)
            if (cells[row * columns + col] != row_first + col)
                return false;
    }
    first_ = first;
    row_step_ = step;
    columns_ = static_cast<std::uint32_t>(columns);
    regular_rows_ = static_cast<std::uint32_t>(rows);
    return true;
}

GridSlots GridSlots::regular(NodeId first, NodeId step, std::uint32_t columns, std::uint32_t rows)
{
    GridSlots slots;
    slots.first_ = first;
    slots.row_step_ = rows > 1 ? step : 0;
    slots.columns_ = columns;
    slots.regular_rows_ = rows;
    return slots;
}

GridSlots::GridSlots(std::vector<NodeId> cells, std::size_t columns)
{
    if (take_regular_rows(cells, columns))
        return;
    cells_ = std::move(cells);
    cells_.shrink_to_fit();
}

namespace {

template <typename Slots>
bool same_cells(const GridSlots& slots, const Slots& others)
{
    if (slots.size() != others.size())
        return false;
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot] != others[slot])
            return false;
    return true;
}

}  // namespace

bool operator==(const GridSlots& a, const GridSlots& b)
{
    return same_cells(a, b);
}

bool operator==(const GridSlots& slots, const std::vector<NodeId>& cells)
{
    return same_cells(slots, cells);
}

std::uint32_t TableGrid::column_of(std::size_t row, NodeId cell) const
{
    std::uint32_t col = 0;
    while (col < columns && slot(row, col) != cell)
        ++col;
    return col;
}

struct TableGridBuilder::State {
    Placing placing;
    SpanLimits limits = kFullSpans;
    std::uint32_t next_row = 0;
    std::size_t most_cells = 0;
    std::vector<RowCell> row_cells{};
};

TableGridBuilder::TableGridBuilder(const Document& doc, NodeId table)
    : doc_(doc), state_(std::make_unique<State>())
{
    // A long table's plan keeps its rows, so they have room for the table's children and no more.
    std::vector<NodeId> rows;
    rows.reserve(doc.get(table).children.size());
    for (const NodeId id : doc.get(table).children) {
        if (const NodeView row = doc.get(id); row.kind == NodeKind::Row) {
            rows.push_back(id);
            state_->most_cells += row.children.size();
        }
    }
    state_->placing = grid_of_rows(std::move(rows));
}

TableGridBuilder::~TableGridBuilder() = default;

bool TableGridBuilder::done() const
{
    return state_->next_row == state_->placing.grid.rows.size();
}

std::size_t TableGridBuilder::most_cells() const
{
    return state_->most_cells;
}

std::span<const NodeId> TableGridBuilder::rows() const
{
    return state_->placing.grid.rows;
}

bool TableGridBuilder::place_row()
{
    State& state = *state_;
    const std::uint32_t row = state.next_row++;
    read_row_cells(doc_, doc_.get(state.placing.grid.rows[row]), state.row_cells);
    if (place_row_cells(state.placing, state.row_cells, row, state.limits) || state.limits == kSingleSlots)
        return true;
    state.placing = grid_of_rows(std::move(state.placing.grid.rows));
    state.limits = kSingleSlots;
    state.next_row = 0;
    return false;
}

std::vector<GridCell>& TableGridBuilder::placed()
{
    return state_->placing.grid.cells;
}

TableGrid TableGridBuilder::finish()
{
    state_->placing.close_up();
    return std::move(state_->placing.grid);
}

TableGrid build_table_grid(const Document& doc, NodeId table)
{
    TableGridBuilder builder(doc, table);
    builder.placed().reserve(builder.most_cells());
    while (!builder.done())
        builder.place_row();
    return builder.finish();
}

}  // namespace quorvel

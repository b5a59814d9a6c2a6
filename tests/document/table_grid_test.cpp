/*
 * Builds tables in a document and checks where build_table_grid, TableGridBuilder and GridSlots
 * put their cells. The grid tests add rows and cells through the fixture and compare the cells and
 * the row-by-row slots, in which 0 marks an empty one; the builder must reach the same result one
 * row at a time. The GridSlots tests work on bare lists of ids, checking that the slots read back
 * unchanged and that regular ones take no heap room. Seeded tables are compared with a simple
 * placement in a matrix.
 */
#include <cstddef>
#include <random>
#include <vector>

#include <gmock/gmock.h>

#include "document/table_grid.h"
#include "support/document_fixture.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using Slots = std::vector<NodeId>;

// The defaults describe an ordinary cell, so a test names only the span it is about.
struct Spans {
    int rows = 1;
    int columns = 1;
};

class TableGridTest : public DocumentFixture {
protected:
    NodeId add_row() { return add(table, NodeKind::Row); }

    // The spans go to the node as given, zero, negative or huge, so that the code under test has
    // to deal with them.
    NodeId add_cell(NodeId row, Spans spans = {})
    {
        const NodeId cell = add(row, NodeKind::Cell);
        doc.edit(cell).set_rowspan(spans.rows);
        doc.edit(cell).set_colspan(spans.columns);
        return cell;
    }

    /// A row of `size.columns` cells, above rows of one cell each.
    void add_wide_row_above_narrow_ones(Spans size, Spans of_wide_cells)
    {
        const NodeId first = add_row();
        for (int column = 0; column < size.columns; ++column)
            add_cell(first, of_wide_cells);
        for (int row = 1; row < size.rows; ++row)
            add_cell(add_row());
    }

    // Made under the fixture's root, and empty until a test adds rows.
    const NodeId table = add(root, NodeKind::Table);
};

TEST_F(TableGridTest, CellsMovePastThoseThatReachDownFromAbove)
{
    add(table, NodeKind::Caption, "Not a row");
    const NodeId top = add_row();
    const NodeId small = add_cell(top);
    const NodeId tall = add_cell(top, {.rows = 2});
    const NodeId middle = add_row();
    add(middle, NodeKind::Paragraph, "Not a cell");
    // Slot 0 of this row is free but slot 1 belongs to the tall cell, so two columns fit only from
    // slot 2. The slot left behind stays empty.
    const NodeId wide = add_cell(middle, {.columns = 2});
    const NodeId bottom = add_row();

    const TableGrid grid = build_table_grid(doc, table);

    EXPECT_THAT(grid.rows, ElementsAre(top, middle, bottom));
    EXPECT_EQ(grid.columns, 4u);
    // Three rows of four columns. The last row has no cells and still takes four empty slots, and
    // the caption takes none.
    EXPECT_EQ(grid.slots, (Slots{small, tall, 0, 0, 0, tall, wide, wide, 0, 0, 0, 0}));
    EXPECT_EQ(grid.cells.back(), (GridCell{.node = wide, .row = 1, .col = 2, .colspan = 2}));
}

TEST_F(TableGridTest, SpansAreClamped)
{
    const NodeId row = add_row();
    // A rowspan of 0 and a colspan of -3 both end as 1. The huge cell keeps a rowspan of 2, the
    // rows there are from its own down, and a colspan of kMaxColspan.
    const NodeId negative = add_cell(row, {.rows = 0, .columns = -3});
    const NodeId huge = add_cell(row, {.rows = 70000, .columns = 5000});
    add_row();

    EXPECT_THAT(build_table_grid(doc, table).cells,
                ElementsAre(GridCell{.node = negative},
                            GridCell{.node = huge, .col = 1, .rowspan = 2, .colspan = kMaxColspan}));
}

TEST_F(TableGridTest, NoRowsMakeAnEmptyGrid)
{
    // A table without rows, the id that stands for no node, and an id not yet given out.
    for (const NodeId id : {table, kNoNode, doc.next_id()}) {
        const TableGrid grid = build_table_grid(doc, id);
        EXPECT_TRUE(grid.slots.empty());
        EXPECT_EQ(grid.columns, 0u);
    }
}

TEST_F(TableGridTest, HostileSpansAreCutWithoutLosingACell)
{
    // The first row alone asks for 1,000 cells of 1,000 columns, a million columns over 1,001
    // rows. There are 1,000 cells there and one in each of the 1,000 rows below, and all 2,000
    // must still be in the grid.
    add_wide_row_above_narrow_ones({.rows = 1001, .columns = 1000}, {.rows = 1001, .columns = 1000});

    const TableGrid grid = build_table_grid(doc, table);

    EXPECT_EQ(grid.cells.size(), 2000u);
    EXPECT_LE(grid.rows.size() * grid.columns, kMaxTableSlots);
}

TEST_F(TableGridTest, TheBoundHoldsForARaggedTableWithoutSpans)
{
    // Only 5,999 cells, yet full rows of the widest width would take 3,000 x 3,000 = 9,000,000
    // slots.
    add_wide_row_above_narrow_ones({.rows = 3000, .columns = 3000}, {});

    const TableGrid grid = build_table_grid(doc, table);

    EXPECT_LE(grid.rows.size() * grid.columns, kMaxTableSlots);
    // The bound may not be kept by dropping rows: the last cell is still in the last one.
    EXPECT_EQ(grid.cells.back().row, 2999u);
}

TEST_F(TableGridTest, ARowAtATimeGivesTheCellsOfTheWholeGridEvenWhereItStartsAgain)
{
    // The wide cell halfway down makes the grid too large, and every cell then gets a single slot.
    for (int row = 0; row < 5000; ++row) {
        const NodeId cells = add_row();
        add_cell(cells, {.rows = row % 7 == 0 ? 3 : 1});
        // The tall cell of row 2499 reaches down into this row, so the row's first cell goes to
        // column 1 and the wide one covers columns 2 to 1001. That is 1,002 columns, or 5,010,000
        // slots over 5,000 rows.
        add_cell(cells, {.columns = row == 2500 ? 1000 : 1});
    }
    const TableGrid whole = build_table_grid(doc, table);

    TableGridBuilder builder(doc, table);
    std::vector<GridCell> taken;
    int starts = 1;
    while (!builder.done()) {
        // A false result means that placing has begun again from the first row. Cells taken until
        // then have positions that no longer hold, so they are dropped before anything more is
        // taken.
        if (!builder.place_row()) {
            taken.clear();
            ++starts;
        }
        taken.insert(taken.end(), builder.placed().begin(), builder.placed().end());
        // The caller takes the cells and empties the list after each row, which is why finish()
        // has none left to hand over while its slots and columns are complete.
        builder.placed().clear();
    }
    const TableGrid rest = builder.finish();

    EXPECT_EQ(starts, 2);
    EXPECT_EQ(taken, whole.cells);
    EXPECT_TRUE(rest.cells.empty());
    EXPECT_EQ(rest.slots, whole.slots);
    EXPECT_EQ(rest.columns, whole.columns);
}

TEST(GridSlots, ReadBackTheCellsOfTheSlotsHoweverFarApartTheirIdsLie)
{
    // High enough that the distance to a small id does not fit in 31 bits.
    const NodeId far = NodeId{1} << 31;
    for (const Slots& cells : {Slots{}, Slots{0, 0}, Slots{7, 0, 5, 5, kIdBound - 1},
                               Slots{3, 0, far, far + 9}, Slots{1, kIdBound - 1, 0}}) {
        const GridSlots slots(cells);
        EXPECT_EQ(slots, cells);
        // Two empty slots are still two slots: only a list of length zero counts as empty.
        EXPECT_EQ(slots.empty(), cells.empty());
    }
}

TEST(GridSlots, KeepNoRoomForRowsOfCellsMadeOneAfterAnother)
{
    // Two columns: a row node before each row's cells, as a reader makes them, and rows that miss it by one.
    const NodeId far = NodeId{1} << 31;
    struct Case {
        Slots cells;
        bool regular;
    };
    // Regular slots follow from three numbers: the cell at a row and column is first + row * step
    // + column. For 2, 3, 5, 6, 8, 9 the first is 2 and the step 3, so row 2, column 1 gives 2 + 6
    // + 1 = 9. Of the last two lists, one starts with an empty slot and the other does not fill
    // its second row.
    for (const auto& [cells, regular] : std::vector<Case>{
             {{2, 3, 5, 6, 8, 9}, true},
             {{2, 3}, true},
             {{far, far + 1, far + 3, far + 4}, true},
             {{2, 3, 5, 6, 8, 10}, false},  // a cell out of its step
             {{2, 3, 5, 6, 8, 0}, false},   // an empty slot at the end of a row
             {{2, 2, 5, 6}, false},         // a cell spanning two columns
             {{2, 3, 2, 3}, false},         // rows that one cell spans
             {{5, 6, 2, 3}, false},         // rows made in the other order
             {{2, 3, 3, 4}, false},         // rows too close to be apart
             {{0, 3, 5, 6}, false},
             {{2, 3, 5}, false},
         }) {
        const GridSlots slots(cells, 2);
        EXPECT_EQ(slots, cells);
        // Both ways round: regular slots must take no room, and the others must take some, as no
        // formula gives them back.
        EXPECT_EQ(slots.allocated_bytes() == 0, regular) << testing::PrintToString(cells);
    }
}

TEST(GridSlots, ReadBackEveryCellOfSeededGridsNearTheRegularForm)
{
    std::mt19937_64 random(72);
    for (int round = 0; round < 400; ++round) {
        const std::size_t columns = 1 + random() % 6;
        const std::size_t rows = 1 + random() % 7;
        const NodeId first = 1 + random() % 3 + (random() % 4 == 0 ? NodeId{1} << 31 : 0);
        // At least the width of a row, so rows never share ids before the changes below. With
        // nothing added, the ids run on from row to row without a gap.
        const NodeId step = columns + random() % 3;
        Slots cells;
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t col = 0; col < columns; ++col)
                cells.push_back(first + row * step + col);
        // Most grids are changed in a slot or two: emptied, given a neighbour's cell, or another id.
        for (std::size_t changes = random() % 3; changes > 0; --changes) {
            const std::size_t slot = random() % cells.size();
            switch (random() % 3) {
            case 0: cells[slot] = kNoNode; break;
            // The last slot takes its neighbour from the start of the list, and a lone slot is its
            // own neighbour and stays as it is.
            case 1: cells[slot] = cells[(slot + 1) % cells.size()]; break;
            default: cells[slot] += 1 + random() % 5; break;
            }
        }
        const GridSlots slots(cells, columns);
        ASSERT_EQ(slots, cells) << "round " << round;
        EXPECT_EQ(slots.size(), cells.size());
    }
}

TEST_F(TableGridTest, ATableReadInKeepsNoSlotsAndOneChangedKeepsTheRightOnes)
{
    std::vector<NodeId> row_ids;
    for (int row = 0; row < 4; ++row) {
        row_ids.push_back(add_row());
        for (int col = 0; col < 3; ++col)
            add_cell(row_ids.back());
    }
    // Each row node is followed by its three cells, so the first cells of two neighbouring rows
    // lie four ids apart and the slots need no room.
    const TableGrid read = build_table_grid(doc, table);
    EXPECT_EQ(read.slots.allocated_bytes(), 0u);
    EXPECT_EQ(read.slot(2, 1), doc.get(row_ids[2]).children[1]);

    // A cell added to a row later lies apart from the others; its row's slots must name it all the same.
    const NodeId late = add_cell(row_ids[1]);
    // In row 3 this cell takes columns 3 and 4, which widens the grid to five. Row 1 has four
    // cells and so ends in an empty slot.
    const NodeId spanning = add_cell(row_ids[3], {.rows = 1, .columns = 2});
    const TableGrid changed = build_table_grid(doc, table);
    EXPECT_EQ(changed.columns, 5u);
    EXPECT_EQ(changed.slot(1, 3), late);
    EXPECT_EQ(changed.slot(1, 4), kNoNode);
    EXPECT_EQ(changed.slot(3, 3), spanning);
    EXPECT_EQ(changed.slot(3, 4), spanning);
    EXPECT_EQ(changed.slot(0, 2), doc.get(row_ids[0]).children[2]);
}

TEST_F(TableGridTest, RegularRowsArePlacedWithoutRoomForTheirSlots)
{
    // 2,000 rows of 50 cells, as a reader makes them, then the same under a first cell that spans two rows.
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator's figures are not the program's here";
    const auto slots_kept_while_placing = [&] {
        const std::size_t before = test::allocated();
        TableGridBuilder builder(doc, table);
        std::size_t placed = 0;
        while (!builder.done()) {
            builder.place_row();
            placed += builder.placed().size();
            builder.placed().clear();
        }
        // Read while the builder is still alive, since its room would be given back at the end of
        // the lambda.
        const std::size_t grown = test::allocated() - before;
        // Results of place_row() are ignored above, so this count also tells that placing did not
        // start again: cells taken twice would push it past 100,000.
        EXPECT_EQ(placed, 2'000u * 50);
        return grown;
    };
    constexpr std::size_t kSlotBytes = 2'000 * 50 * sizeof(NodeId);
    for (int row = 0; row < 2'000; ++row) {
        const NodeId cells = add_row();
        for (int col = 0; col < 50; ++col)
            add_cell(cells);
    }
    // An eighth leaves room for the builder's own needs, such as its list of rows, but not for a
    // slot for each cell.
    EXPECT_LT(slots_kept_while_placing(), kSlotBytes / 8);
    // The first cell of the first row now reaches into the second, whose own cells move one column
    // on. The grid is 51 columns wide and its rows no longer follow one step, so the slots must be
    // stored.
    doc.edit(doc.get(doc.get(table).children.front()).children.front()).set_rowspan(2);
    EXPECT_GE(slots_kept_while_placing(), kSlotBytes);
}

TEST_F(TableGridTest, SeededTablesMostlyRegularArePlacedAsEachCellFindsItsSlotsOneByOne)
{
    // Rows of cells made one after another, with now and then a row that breaks the pattern: a cell that
    // spans rows or columns, one missing or one more, a cell made later than its neighbours, an empty row.
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const NodeId grid_table = add(root, NodeKind::Table);
        const std::size_t columns = 1 + random() % 6;
        const std::size_t rows = 1 + random() % 40;
        std::vector<NodeId> row_ids;
        // All rows are made before the first cell, so no row node comes between the ids of one
        // row's cells and the next.
        for (std::size_t row = 0; row < rows; ++row)
            row_ids.push_back(add(grid_table, NodeKind::Row));
        for (const NodeId row : row_ids) {
            std::size_t cells = columns;
            // About three rows in 25 get an odd number of cells. With one column, a cell less
            // leaves the row empty.
            const unsigned odd = random() % 25;
            if (odd == 0)
                cells = 0;
            else if (odd == 1)
                --cells;
            else if (odd == 2)
                ++cells;
            for (std::size_t col = 0; col < cells; ++col) {
                const NodeId cell = add(row, NodeKind::Cell);
                if (random() % 40 == 0)
                    doc.edit(cell).set_rowspan(2 + static_cast<int>(random() % 3));
                if (random() % 40 == 0)
                    doc.edit(cell).set_colspan(2);
            }
        }
        if (random() % 4 == 0) {
            const NodeId late_row = row_ids[random() % row_ids.size()];
            add(late_row, NodeKind::Cell);
        }
        // Each cell in turn takes the first slots of its row that those above leave free, in a plain matrix.
        std::vector<std::vector<NodeId>> taken(rows);
        std::vector<GridCell> expected;
        std::size_t widest = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            std::size_t col = 0;
            for (const NodeId id : doc.get(row_ids[row]).children) {
                const NodeView cell = doc.get(id);
                // Cut to the rows from this one down, as the grid does, so that the filling below
                // stays inside the matrix.
                const auto rowspan =
                    static_cast<std::uint32_t>(std::min<std::size_t>(cell.rowspan(), rows - row));
                const auto colspan = static_cast<std::uint32_t>(cell.colspan());
                // It moves on past every slot of its width that a cell above it takes.
                for (std::size_t at = col; at < taken[row].size() && at < col + colspan; ++at) {
                    if (taken[row][at] != kNoNode)
                        col = at + 1;
                }
                // Looking at the cell's own row was enough: rows are filled from the top, so a
                // cell from above that reaches a lower row also covers this one in the same
                // columns. Nothing is written over.
                for (std::size_t below = row; below < row + rowspan; ++below) {
                    // A row is made long enough before it is filled, and never shortened, as a
                    // cell from above may already reach further right.
                    taken[below].resize(std::max(taken[below].size(), col + colspan), kNoNode);
                    std::fill_n(taken[below].begin() + static_cast<std::ptrdiff_t>(col), colspan, id);
                }
                expected.push_back(
                    {id, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), rowspan, colspan});
                col += colspan;
                widest = std::max(widest, col);
            }
        }
        Slots slots;
        for (std::vector<NodeId>& row : taken) {
            // Rows end at their last taken slot until now. Filling each to the widest gives them
            // the equal length that slots joined row by row need.
            row.resize(widest, kNoNode);
            slots.insert(slots.end(), row.begin(), row.end());
        }

        const TableGrid grid = build_table_grid(doc, grid_table);
        // Ends the test at once when the widths differ, since the slots of later rows would then
        // all be shifted.
        ASSERT_EQ(grid.columns, widest) << "round " << round;
        EXPECT_EQ(grid.cells, expected) << "round " << round;
        EXPECT_EQ(grid.slots, slots) << "round " << round;
    }
}

}  // namespace
}  // namespace quorvel

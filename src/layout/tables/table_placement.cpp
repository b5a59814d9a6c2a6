#include "layout/tables/table_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/node_building.h"
#include "layout/blocks/blocks.h"
#include "layout/engine/caches.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/kept_cells.h"
#include "layout/tables/row_runs.h"
#include "layout/tables/table_lines.h"
#include "layout/tables/table_plan.h"
#include "layout/tables/table_rows.h"
#include "layout/text/line_setter.h"

namespace quorvel::flow {
namespace {

/// The fewest cells in view whose glyphs a layout notes for the next to take over: a row of thousands of
/// columns, not the rows of an ordinary table, which set their paragraphs again from what they keep of them.
constexpr std::size_t kLeastCellsTakenOver = 1024;

/// The most cells set anew among those taken over, each of which moves the glyphs of those after it.
constexpr std::size_t kMostCellsSetAnew = 16;

using Cell = TablePlan::Cell;

std::vector<double> edges_from(double start, std::span<const double> sizes)
{
    std::vector<double> edges(sizes.size() + 1, start);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        edges[i + 1] = edges[i] + sizes[i];
    return edges;
}

/// The edges of the rows, from their running sum, at a place on the page.
class RowEdges {
public:
    RowEdges(double top, const RowTops& tops) : top_(top), tops_(tops) {}

    double operator[](std::size_t row) const { return top_ + tops_[row]; }
    double back() const { return (*this)[tops_.rows()]; }
    double front() const { return top_; }

    /// The first row whose bottom is at or below `y`.
    std::size_t first_ending_at_or_below(double y) const
    {
        return first_row_where([&](std::size_t row) { return (*this)[row + 1] >= y; });
    }

    /// The first row whose top is below `y`.
    std::size_t first_beginning_below(double y) const
    {
        return first_row_where([&](std::size_t row) { return (*this)[row] > y; });
    }

private:
    /// The first row of which `holds` is true, where it is true of every row after it too.
    template <typename Holds>
    std::size_t first_row_where(Holds holds) const
    {
        std::size_t first = 0;
        std::size_t end = tops_.rows();
        while (first < end) {
            const std::size_t middle = first + (end - first) / 2;
            if (holds(middle))
                end = middle;
            else
                first = middle + 1;
        }
        return first;
    }

    double top_;
    const RowTops& tops_;
};

BlockAlign line_align(CellAlign align)
{
    if (align == CellAlign::Center)
        return BlockAlign::Center;
    return align == CellAlign::Right ? BlockAlign::End : BlockAlign::Start;
}

/// Moves the rectangles that a cell recorded for itself, from `first` on.
void reshape_own(BoxList& boxes, std::size_t first, const LayoutBox& shape)
{
    const BoxList& read = boxes;
    for (std::size_t index = first; index < boxes.size(); ++index)
        if (read[index].node == shape.node)
            boxes[index] = shape;
}

/// Moves the boxes that a cell recorded for itself, from `first` on.
void reshape_own(LayoutBoxes& boxes, std::size_t first, const LayoutBox& shape)
{
    for (std::size_t index = first; index < boxes.size(); ++index)
        if (boxes[index].node == shape.node)
            boxes.set(index, shape);
}

LayoutBox inset(const LayoutBox& box, double dx, double dy)
{
    return {box.node, box.x + dx, box.y + dy, std::max(box.w - 2 * dx, 0.0), std::max(box.h - 2 * dy, 0.0)};
}

/// A planned table whose rows and columns have their places.
class PlacedTable {
public:
    PlacedTable(Pass& pass, const NodeView& table, const TablePlan& plan, double x, double y)
        : pass_(pass), table_(table.id), plan_(plan), grid_(plan.grid), xs_(edges_from(x, plan.widths)),
          ys_(y, *plan.rows.tops), band_(rows_in_band()), lines_(lines_of(table)),
          thickness_(std::max(1.0, std::round(pass.settings.ui_scale))),
          overdraw_shows_(!opaque_or_unseen(pass.style(BlockRole::Table).border))
    {
    }

    double lay_out()
    {
        // Rows out of sight keep their boxes, but neither their cells nor their rules are laid out.
        const auto [first, end] = cells_that_may_be_in_band();
        place_cells(first, end);
        add_row_boxes();
        // A table wholly out of the band shows none of its rules or handles, as its rows show no cells: a
        // long run of small tables measured below the view keeps none of them.
        if (!pass_.in_band(ys_.front(), ys_.back())) {
            pass_.out->partial = true;
            return ys_.back();
        }
        add_rules_and_handles();
        return ys_.back();
    }

private:
    using CellAt = std::vector<Cell>::const_iterator;

    /// Places the cells from `first` up to `end` that lie in the band, or takes them over from the layout
    /// before, and notes them for the next.
    void place_cells(CellAt first, CellAt end)
    {
        const CellsPlacedFrom placed_from{.table = table_, .list = plan_.rows.list, .columns = grid_.columns};
        const std::size_t first_glyph = pass_.out->glyphs.size();
        // Only the cells of a table that may have enough of them in view are looked at for the next layout.
        const bool may_be_noted =
            static_cast<std::size_t>(end - first) >= kLeastCellsTakenOver && plan_.rows.most_spanned == 1;
        if (may_be_noted && earlier_holds_rows_of(pass_, table_, plan_.row_ids().size()))
            taken_over_ = cells_to_take_over(std::ranges::subrange(first, end), placed_from);
        if (taken_over_)
            take_glyphs_of_earlier(*taken_over_);
        const bool takes_rows_over = write_on_in_room_of_earlier(pass_, table_, plan_.row_ids().size());
        if (!takes_rows_over)
            make_room_for_glyphs_of(std::ranges::subrange(first, end));
        if (first > plan_.cells.begin() || end < plan_.cells.end())
            pass_.out->partial = true;
        const OutsideGlyphs outside_before = outside_glyphs();
        // A cell whose lines below the band were left out is set again whole by the layout that settles.
        const std::size_t set_to_band_before = pass_.caches.work.cells_set_to_band;
        bool text_alone = may_be_noted;
        std::size_t placed = 0;
        for (const Cell& cell : std::ranges::subrange(first, end)) {
            if (const std::size_t row = plan_.row(cell); in_band(row, row + cell.rowspan)) {
                text_alone = text_alone && sets_text_alone(pass_, pass_.doc.get(plan_.node(cell)));
                ++placed;
                if (taken_over_)
                    take_over_or_place(cell);
                else
                    place_cell(cell);
            } else {
                pass_.out->partial = true;
            }
        }
        if (taken_over_)
            end_taking_over();
        note_placed_cells(placed_from, first_glyph,
                          text_alone && placed >= kLeastCellsTakenOver &&
                              outside_glyphs() == outside_before &&
                              pass_.caches.work.cells_set_to_band == set_to_band_before);
    }

    /// The grid's rules and the columns' handles.
    void add_rules_and_handles()
    {
        // A table of thousands of columns draws hundreds of thousands of rules: counted first, they are
        // written into room made for them at once, rather than into room that grows beside the room before.
        counting_rules_ = true;
        add_grid();
        counting_rules_ = false;
        make_room_for(pass_.out->table_rules, rules_counted_);
        if (plan_.weight_row && grid_.columns > 1)
            make_room_for(pass_.out->column_handles, grid_.columns - 1);
        add_grid();
        for (std::size_t col = 1; col < grid_.columns; ++col)
            add_handle_before(col);
    }

    /// The rows from `first` up to `end` outside which no row can come into view.
    struct RowRange {
        std::size_t first = 0;
        std::size_t end = 0;
    };

    RowRange rows_in_band() const
    {
        const LayoutViewport viewport = pass_.band();
        if (!viewport.limited())
            return {0, plan_.row_ids().size()};
        const std::size_t first = ys_.first_ending_at_or_below(viewport.band_top());
        return {first, std::max(ys_.first_beginning_below(viewport.band_bottom()), first)};
    }

    /// The cells that begin in a row of the band, or high enough above it to reach into it.
    std::pair<CellAt, CellAt> cells_that_may_be_in_band() const
    {
        const std::size_t reach = plan_.rows.most_spanned - 1;
        const auto from = static_cast<std::uint32_t>(band_.first > reach ? band_.first - reach : 0);
        const auto to = static_cast<std::uint32_t>(band_.end);
        return {plan_.first_at_or_below(from), plan_.first_at_or_below(to)};
    }

    /// Whether any of the rows from `first` up to `end` can come into view.
    bool in_band(std::size_t first, std::size_t end) const { return pass_.in_band(ys_[first], ys_[end]); }

    double empty_row_height() const { return least_row_height(plan_); }

    double baseline_drop(const Cell& cell) const
    {
        return shares_baseline(cell) ? plan_.rows.baselines[plan_.row(cell)] - plan_.baseline(cell) : 0;
    }

    double content_drop(const Cell& cell, double height) const
    {
        const double free = std::max(height - empty_row_height() - cell.height, 0.0);
        if (cell.valign == CellVAlign::Bottom)
            return free;
        return cell.valign == CellVAlign::Middle ? std::round(free / 2) : baseline_drop(cell);
    }

    /// The column that brings a number's decimal point into line with those above and below.
    Column decimal_column(const Cell& cell, const DecimalPart& part, Column inner) const
    {
        const double room = std::max(inner.width - part.anchor - part.right_part, 0.0);
        const double shift =
            std::clamp(inner.width - plan_.decimal_right[plan_.col(cell)] - part.anchor, 0.0, room);
        // The longest number ends on the very edge, where rounding must not wrap its last digit.
        return {inner.x + shift, inner.width - shift + kHalfPixel};
    }

    /// The stretch of the page that a cell spans between the columns' edges.
    static Column outer_column(const GridCell& place, std::span<const double> edges)
    {
        return {edges[place.col], edges[place.col + place.colspan] - edges[place.col]};
    }

    /// The room that a cell's content is set in, within the columns it spans.
    Column inner_column(const GridCell& place, std::span<const double> edges) const
    {
        const Column outer = outer_column(place, edges);
        return {outer.x + plan_.pad_x, std::max(outer.width - 2 * plan_.pad_x, kLeastCellRoom)};
    }

    /// Where a cell's content is set between the edges of its columns and of its row.
    CellPlace place_of(const Cell& cell, const GridCell& place, std::span<const double> columns, double top,
                       double bottom) const
    {
        return {inner_column(place, columns), content_top(cell, top, bottom - top)};
    }

    double content_top(const Cell& cell, double top, double height) const
    {
        return top + plan_.pad_y + content_drop(cell, height);
    }

    void place_cell(const Cell& cell)
    {
        const GridCell place = plan_.place(cell);
        const Column outer = outer_column(place, xs_);
        const NodeId node = place.node;
        const LayoutBox box = box_between(node, outer, ys_[place.row], ys_[place.row + place.rowspan]);
        const Column inner = inner_column(place, xs_);

        LayoutResult& out = *pass_.out;
        const std::size_t first_box = out.boxes.size();
        const std::size_t first_fill = out.cell_fills.size();
        const DecimalPart* const decimal = plan_.decimal(cell);
        layout_cell_alone(pass_, node, line_align(cell.halign),
                          decimal ? decimal_column(cell, *decimal, inner) : inner,
                          content_top(cell, box.y, box.h));
        reshape_own(out.boxes, first_box, inset(box, plan_.pad_x, plan_.pad_y));
        reshape_own(out.cell_fills, first_fill, inset(box, 1, 1));
    }

    RowRunSource row_source() const
    {
        return {.table = table_, .list = plan_.rows.list, .rows = plan_.rows.version, .top = ys_.front()};
    }

    /// What the cells of a table may add beside their glyphs and boxes, and what their glyphs' links and line
    /// starts count from.
    struct OutsideGlyphs {
        std::size_t links = 0;
        std::size_t line_starts = 0;
        std::size_t kept_line_starts = 0;
        std::size_t images = 0;
        std::size_t math = 0;

        bool operator==(const OutsideGlyphs&) const = default;
    };

    OutsideGlyphs outside_glyphs() const
    {
        const LayoutResult& out = *pass_.out;
        return {out.links.size(), out.line_starts.size(), out.kept_line_starts.size(), out.images.size(),
                out.math.size()};
    }

    /// Where a cell set its glyphs in the earlier layout, and where it sets them now, its lines told where it
    /// moved; nothing where it stands between the edges it stood between.
    struct CellMove {
        CellPlace was;
        CellPlace now;
        CellLines lines;
    };

    /// Where the glyphs of the earlier layout's cells are read and where the new layout's are written, in
    /// the new layout's glyphs, which have the earlier's after their own until all are read.
    struct TakenOver {
        std::vector<NodeId> changed;       ///< The cells whose text changed, in the order of their ids.
        std::vector<double> edges;         ///< Of the earlier layout's rows in view.
        std::vector<double> column_edges;  ///< Of the earlier layout's columns.
        std::size_t first = 0;             ///< Of the earlier glyphs, in the earlier layout.
        std::size_t end = 0;
        std::size_t write = 0;
        std::size_t read = 0;
        std::size_t unread_end = 0;
    };

    /// Where the view's last layout placed these cells from the same rows and columns in the same band, and
    /// each has its glyphs there, cell after cell, the cells that have not changed since take them over.
    template <typename Cells>
    std::optional<TakenOver> cells_to_take_over(const Cells& cells, const CellsPlacedFrom& from)
    {
        std::optional<PlacedCells>& placed = pass_.caches.placed_cells;
        if (!placed || !may_take_over_cells(pass_, *placed, from, band_.first, edges_in_view()))
            return std::nullopt;
        TableEdit edit = table_edit(placed->doc, pass_.doc, table_);
        if (edit.whole)
            return std::nullopt;
        std::ranges::sort(edit.cells);
        const std::span<const PositionedGlyph> earlier(pass_.earlier->glyphs.data() + placed->first_glyph,
                                                       placed->end_glyph - placed->first_glyph);
        std::size_t read = 0;
        std::size_t set_anew = 0;
        for (const Cell& cell : cells) {
            const std::size_t row = plan_.row(cell);
            if (!in_band(row, row + cell.rowspan))
                continue;
            const NodeId node = plan_.node(cell);
            const std::size_t first = read;
            while (read < earlier.size() && earlier[read].node == node)
                ++read;
            if (std::ranges::binary_search(edit.cells, node) ||
                !move_of(cell, earlier.subspan(first, read - first), placed->row_edges, placed->column_edges))
                ++set_anew;
        }
        // Each cell set anew moves the glyphs after it.
        if (read != earlier.size() || set_anew > kMostCellsSetAnew)
            return std::nullopt;
        return TakenOver{.changed = std::move(edit.cells),
                         .edges = std::move(placed->row_edges),
                         .column_edges = std::move(placed->column_edges),
                         .first = placed->first_glyph,
                         .end = placed->end_glyph};
    }

    /// The top of each row in view, and the bottom of the last.
    std::vector<double> edges_in_view() const
    {
        std::vector<double> edges;
        for (std::size_t row = band_.first; row <= band_.end && band_.first < band_.end; ++row)
            edges.push_back(ys_[row]);
        return edges;
    }

    /// Where a cell that has not changed set its glyphs in the earlier layout, from the rows in view whose
    /// edges were `rows` and the columns whose edges were `columns`, and where it sets them now, where its
    /// glyphs can be moved there. A cell set from its row's baseline or its column's decimal point, which
    /// the other cells of the row or the column move, is set anew; one moved across is set from its left
    /// edge.
    std::optional<CellMove> move_of(const Cell& cell, std::span<const PositionedGlyph> glyphs,
                                    std::span<const double> rows, std::span<const double> columns) const
    {
        if (cell.valign == CellVAlign::Baseline || plan_.decimal(cell))
            return std::nullopt;
        const GridCell place = plan_.place(cell);
        const std::size_t row = place.row;
        const std::size_t in_view = row - band_.first;
        const std::size_t end_col = place.col + place.colspan;
        // Most cells stand between the very edges they stood between.
        if (rows[in_view] == ys_[row] && rows[in_view + 1] == ys_[row + 1] &&
            columns[place.col] == xs_[place.col] && columns[end_col] == xs_[end_col])
            return CellMove{};
        CellMove move{.was = place_of(cell, place, columns, rows[in_view], rows[in_view + 1]),
                      .now = place_of(cell, place, xs_, ys_[row], ys_[row + 1])};
        const bool across =
            move.was.column.x != move.now.column.x || move.was.column.width != move.now.column.width;
        if (!across && move.was.top == move.now.top)
            return move;
        if (across && cell.halign != CellAlign::Left)
            return std::nullopt;
        move.lines = lines_of_cell(cell);
        if (!may_move(glyphs, move.was, move.now, move.lines))
            return std::nullopt;
        return move;
    }

    CellLines lines_of_cell(const Cell& cell) const
    {
        const NodeView node = pass_.doc.get(plan_.node(cell));
        const Font& font =
            base_font(pass_, {.node = node.id, .role = BlockRole::Table, .font = cell_font(node)});
        return {.font = &font, .pitch = line_pitch(pass_, font)};
    }

    /// Moves the glyphs of the earlier layout's cells in after those that this one has set so far, in the
    /// earlier layout's room, where they lie already when as many glyphs come before them.
    void take_glyphs_of_earlier(TakenOver& over)
    {
        std::vector<PositionedGlyph>& written = pass_.out->glyphs;
        std::vector<PositionedGlyph>& room = pass_.earlier->glyphs;
        room.resize(over.end);
        if (written.size() == over.first) {
            std::ranges::copy(written, room.begin());
        } else {
            room.erase(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(over.first));
            room.insert(room.begin(), written.begin(), written.end());
        }
        over.write = written.size();
        over.read = over.write;
        written.swap(room);
        std::vector<PositionedGlyph>().swap(room);
        over.unread_end = written.size();
    }

    /// Takes a cell's glyphs over from the earlier layout where it has not changed since, or sets it anew.
    void take_over_or_place(const Cell& cell)
    {
        TakenOver& over = *taken_over_;
        std::vector<PositionedGlyph>& glyphs = pass_.out->glyphs;
        const auto at = [&](std::size_t index) {
            return glyphs.begin() + static_cast<std::ptrdiff_t>(index);
        };
        const NodeId node = plan_.node(cell);
        std::size_t count = 0;
        while (over.read + count < over.unread_end && glyphs[over.read + count].node == node)
            ++count;
        const std::span<PositionedGlyph> earlier(glyphs.data() + over.read, count);
        if (const std::optional<CellMove> move =
                std::ranges::binary_search(over.changed, node)
                    ? std::nullopt
                    : move_of(cell, earlier, over.edges, over.column_edges)) {
            if (move->lines.font)
                move_cell(earlier, move->was, move->now, move->lines);
            if (over.write != over.read)
                std::copy(at(over.read), at(over.read + count), at(over.write));
            over.write += count;
            over.read += count;
            add_records_of(cell);
            ++pass_.caches.work.cells_taken_over;
            return;
        }
        // A cell set anew writes its glyphs after all the others, and those yet to be read move after them.
        over.read += count;
        const std::size_t unread = over.unread_end - over.read;
        if (over.write != over.read)
            std::copy(at(over.read), at(over.unread_end), at(over.write));
        glyphs.resize(over.write + unread);
        place_cell(cell);
        std::rotate(at(over.write), at(over.write + unread), glyphs.end());
        over.unread_end = glyphs.size();
        over.read = over.unread_end - unread;
        over.write = over.read;
    }

    void end_taking_over()
    {
        pass_.out->glyphs.resize(taken_over_->write);
        taken_over_.reset();
    }

    /// The records beside its glyphs that a cell of text alone adds, as `place_cell` gives them their place.
    void add_records_of(const Cell& cell)
    {
        const GridCell place = plan_.place(cell);
        const LayoutBox box =
            box_between(place.node, outer_column(place, xs_), ys_[place.row], ys_[place.row + place.rowspan]);
        if (pass_.doc.get(place.node).level > 0)
            pass_.out->cell_fills.push_back(inset(box, 1, 1));
        pass_.out->boxes.push_back(inset(box, plan_.pad_x, plan_.pad_y));
    }

    /// Notes where the cells placed now have their glyphs, for the next layout to take over, where there are
    /// enough of them to be worth it and each has nothing but its own text.
    void note_placed_cells(const CellsPlacedFrom& from, std::size_t first_glyph, bool worth_it)
    {
        std::optional<PlacedCells>& placed = pass_.caches.placed_cells;
        if (!worth_it) {
            if (placed && placed->from.table == table_)
                placed.reset();
            return;
        }
        const LayoutViewport band = pass_.band();
        placed = PlacedCells{.from = from,
                             .column_edges = xs_,
                             .generation = pass_.out->generation,
                             .band_top = band.band_top(),
                             .band_bottom = band.band_bottom(),
                             .first_row = band_.first,
                             .row_edges = edges_in_view(),
                             .first_glyph = static_cast<std::uint32_t>(first_glyph),
                             .end_glyph = static_cast<std::uint32_t>(pass_.out->glyphs.size()),
                             .doc = pass_.doc};
    }

    /// Room for a glyph to every byte of the text of the cells in the band, made at once: grown to them, the
    /// glyphs of a row of thousands of cells would be held twice over as they are copied to more room. A cell
    /// counts a few lines' worth at most, as a longer text may set no more than its lines in the band, and
    /// the room grows as it is set.
    template <typename Cells>
    void make_room_for_glyphs_of(const Cells& cells)
    {
        constexpr std::size_t kMostCountedOfACell = 1024;
        std::vector<PositionedGlyph>& glyphs = pass_.out->glyphs;
        std::size_t needed = glyphs.size();
        for (const Cell& cell : cells) {
            if (const std::size_t row = plan_.row(cell); in_band(row, row + cell.rowspan)) {
                std::size_t bytes = 0;
                for (const InlineSpan& span : pass_.doc.get(plan_.place(cell).node).spans)
                    bytes += span.text.size();
                needed += std::min(bytes, kMostCountedOfACell);
            }
        }
        if (needed > glyphs.capacity())
            glyphs.reserve(needed);
    }

    /// Every row has a box, in sight or not, so that the table has its whole height and a row can be found.
    void add_row_boxes()
    {
        add_row_run(
            pass_, row_source(),
            {.rows = {.nodes = plan_.rows.nodes, .tops = plan_.rows.tops, .ascending = plan_.rows.ascending},
             .top = ys_.front(),
             .across = {xs_.front(), xs_.back() - xs_.front()}});
    }

    /// Room for `more` beyond what `records` holds, grown as a vector grows where many tables add theirs.
    template <typename Records>
    static void make_room_for(Records& records, std::size_t more)
    {
        if (const std::size_t needed = records.size() + more; needed > records.capacity())
            records.reserve(std::max(needed, 2 * records.capacity()));
    }

    /// The border and the rules between the rows and the columns in the band, each line of them from left to
    /// right.
    void add_grid()
    {
        last_rule_.reset();
        add_border();
        for (std::size_t row = std::max<std::size_t>(band_.first, 1);
             row < band_.end + 1 && row < plan_.row_ids().size(); ++row) {
            if (in_band(row - 1, row + 1))
                add_rule_above(row);
        }
        if (!lines_.cols)
            return;
        for (std::size_t row = band_.first; row < band_.end; ++row) {
            if (in_band(row, row + 1))
                add_rules_between_columns(row);
        }
    }

    void add_rule(double x, double y, double w, double h)
    {
        const LayoutBox rule{table_, x, y, w, h};
        if (!overdraw_shows_) {
            // Where a rule fills the very pixels of the one before it along the same line, it is left out.
            if (last_rule_ && last_rule_->y == y && last_rule_->h == h &&
                fill_the_same_pixels(*last_rule_, rule))
                return;
            last_rule_ = rule;
        }
        if (counting_rules_) {
            ++rules_counted_;
            return;
        }
        pass_.out->table_rules.push_back(rule);
    }

    static bool opaque_or_unseen(Rgba color) { return color.a == Rgba::kOpaque || !color.visible(); }

    void add_border()
    {
        const double width = xs_.back() - xs_.front();
        const double height = ys_.back() - ys_.front();
        if (lines_.top)
            add_rule(xs_.front(), ys_.front(), width, thickness_);
        if (lines_.bottom)
            add_rule(xs_.front(), ys_.back() - thickness_, width, thickness_);
        if (lines_.left)
            add_rule(xs_.front(), ys_.front(), thickness_, height);
        if (lines_.right)
            add_rule(xs_.back() - thickness_, ys_.front(), thickness_, height);
    }

    static bool divides(NodeId before, NodeId after) { return before == kNoNode || before != after; }

    bool is_foot(std::size_t row) const { return pass_.doc.get(plan_.row_ids()[row]).level == kFootRow; }

    void add_rule_above(std::size_t row)
    {
        const bool below_head = plan_.header_rows[row - 1] && !plan_.header_rows[row];
        const bool above_foot = is_foot(row) && !is_foot(row - 1);
        if (!lines_.rows && !(lines_.groups && (below_head || above_foot)))
            return;
        const double thickness = below_head || above_foot ? 2 * thickness_ : thickness_;
        for (std::size_t col = 0; col < grid_.columns; ++col) {
            if (divides(grid_.slot(row - 1, col), grid_.slot(row, col)))
                add_rule(xs_[col], ys_[row] - thickness / 2, plan_.widths[col], thickness);
        }
    }

    void add_rules_between_columns(std::size_t row)
    {
        for (std::size_t col = 1; col < grid_.columns; ++col) {
            if (divides(grid_.slot(row, col - 1), grid_.slot(row, col)))
                add_rule(xs_[col] - thickness_ / 2, ys_[row], thickness_, ys_[row + 1] - ys_[row]);
        }
    }

    void add_handle_before(std::size_t col)
    {
        if (!plan_.weight_row)
            return;
        const std::size_t row = *plan_.weight_row;
        pass_.out->column_handles.push_back({.node = table_,
                                             .left = grid_.slot(row, col - 1),
                                             .right = grid_.slot(row, col),
                                             .x = xs_[col],
                                             .y = ys_[row],
                                             .h = ys_.back() - ys_[row],
                                             .left_width = plan_.widths[col - 1],
                                             .right_width = plan_.widths[col]});
    }

    Pass& pass_;
    NodeId table_;
    const TablePlan& plan_;
    const TableGrid& grid_;
    std::vector<double> xs_;  ///< The edges of the columns.
    RowEdges ys_;             ///< The edges of the rows.
    RowRange band_;
    TableLines lines_;
    bool counting_rules_ = false;
    std::size_t rules_counted_ = 0;
    double thickness_;
    /// Whether a rule drawn over another shows, in a colour seen through.
    bool overdraw_shows_;
    std::optional<LayoutBox> last_rule_;
    std::optional<TakenOver> taken_over_;
};

}  // namespace

double place_table(Pass& pass, const NodeView& table, const TablePlan& plan, double x, double y)
{
    return plan.grid.columns == 0 ? y : PlacedTable(pass, table, plan, x, y).lay_out();
}

}  // namespace quorvel::flow

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "document/text_scanning.h"
#include "document/tree_walk.h"
#include "layout/blocks/blocks.h"
#include "layout/engine/caches.h"
#include "layout/tables/plans_in_pages.h"
#include "layout/tables/row_runs.h"
#include "layout/tables/table_placement.h"
#include "layout/tables/table_plan.h"
#include "layout/tables/table_plan_cache.h"
#include "layout/tables/table_planner.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

/// Every level of nesting multiplies the widths at which the innermost cells are measured.
constexpr int kMaxPlannedDepth = 6;

constexpr double kMinCaptionEm = 20;
constexpr double kStrayCellPadding = 4;
constexpr double kMinStrayCellWidth = 32;
constexpr double kCellGap = 2;

BlockAlign table_align(const Pass& pass, const NodeView& table)
{
    const std::string align = canonical_align(table.align());
    if (pass.scope.in_floated_table || align == "left")
        return BlockAlign::Start;
    if (align == "center")
        return BlockAlign::Center;
    return align == "right" ? BlockAlign::End : pass.style(BlockRole::Table).align;
}

Column aligned_within(Column column, BlockAlign align, double width)
{
    const double slack = column.width - width;
    if (align == BlockAlign::Start)
        return {column.x, width};
    return {column.x + (align == BlockAlign::Center ? std::round(slack / 2) : slack), width};
}

Column caption_band(const Pass& pass, Column column, Column table)
{
    const double width = std::min(column.width, std::max(kMinCaptionEm * pass.em(), table.width));
    const double centred = table.x + (table.width - width) / 2;
    return {std::max(column.x, std::min(centred, column.right() - width)), width};
}

std::size_t rows_of(const Document& doc, const NodeView& table)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(table.children, [&](NodeId id) { return doc.get(id).kind == NodeKind::Row; }));
}

double stack_cells(Pass& pass, const NodeView& table, Column column, double y)
{
    for (NodeId id : table.children) {
        const NodeView child = pass.doc.get(id);
        y = child.kind == NodeKind::Row ? layout_each(pass, child.children, column, y)
                                        : layout_node(pass, id, column, y);
    }
    return y;
}

bool is_planned(const Pass& pass, const NodeView& table)
{
    return pass.scope.table_depth < kMaxPlannedDepth &&
           first_child_of_kind(pass.doc, table.id, NodeKind::Row) != kNoNode;
}

bool runs_out_of_band(const Pass& pass, double top, double bottom)
{
    const LayoutViewport viewport = pass.band();
    return viewport.limited() && (top < viewport.band_top() || bottom > viewport.band_bottom());
}

/// A table of so many cells costs more to plan afresh after a letter than its kept plan costs to hold,
/// though all of it is in view, as a row of thousands of columns squeezed to the page is.
constexpr std::size_t kCellsWorthKeeping = 4096;

/// A table that runs out of view is laid out again as the view moves, and one of many cells in view again
/// after each letter typed into it: each plans again from its kept plan only what changed. Both are kept
/// from the first layout on, so that the first letter, too, plans again only the cells it changes.
bool worth_keeping(const Pass& pass, const TablePlan& plan, double rows_top, double bottom)
{
    return runs_out_of_band(pass, rows_top, bottom) || plan.cells.size() >= kCellsWorthKeeping;
}

/// Whether a node holds nothing that its layout may find otherwise with no edit in its table: no picture,
/// which may arrive, and no block but those of tables and paragraphs, as one that includes another document.
bool holds_text_alone(const NodeView& node)
{
    using enum NodeKind;
    if (node.kind != Table && node.kind != Row && node.kind != Cell && node.kind != Paragraph &&
        node.kind != Caption)
        return false;
    return std::ranges::none_of(node.spans,
                                [](const InlineSpan& span) { return span.kind == InlineKind::Image; });
}

/// Whether a table of a long column cut into pages is to keep the measures of its cells: one whose cells
/// hold nothing but text, which nothing but an edit changes, and whose plan a letter in it would not rather
/// bring up to date from its kept plan.
bool worth_measures(const Pass& pass, const NodeView& table, const TablePlan& plan)
{
    if (plan.grid.columns == 0 || plan.cells.empty() || plan.cells.size() >= kCellsWorthKeeping ||
        has_rows_left_out(plan))
        return false;
    for (const NodeView node : TreeWalk(pass.doc, table.id))
        if (!holds_text_alone(node))
            return false;
    return true;
}

/// Moves the band with the row that the view's top stood in, where the table's rows begin above the band,
/// both where it was and where it goes, so that no block before them would have been laid out otherwise.
void follow_held_row(Pass& pass, const TablePlan& plan, double rows_top)
{
    const HeldRow& held = pass.request.held_row;
    const LayoutViewport band = pass.band();
    if (!band.limited() || !held.rows || held.rows != plan.rows.nodes || held.row >= plan.rows.tops->rows())
        return;
    const double moved = rows_top + (*plan.rows.tops)[held.row] + held.below - band.top;
    if (moved != 0 && rows_top < std::min(band.band_top(), band.band_top() + moved))
        pass.band_moved += moved;
}

double layout_table_in_flow(Pass& pass, const NodeView& table, Column column, double y)
{
    const double top = y + pass.space_before(BlockRole::Table);
    const double space_after = pass.space_after(BlockRole::Table);
    if (!is_planned(pass, table))
        return pass.add_box(table.id, column, top, stack_cells(pass, table, column, top) + space_after);

    const std::optional<TablePlanKey> key = table_plan_key(pass, table, column.width);
    // A long column cut into pages is laid out whole at every change: its tables are planned again from the
    // measures of their cells, which only an edit in one makes it take anew.
    const bool in_pages = key && pass.request.pages && pass.out == pass.whole;
    const std::optional<TableMeasures> measured =
        in_pages ? pass.caches.plans_in_pages.find(pass, table, *key) : std::nullopt;
    const TablePlan* const kept =
        key && !measured ? pass.caches.table_plans.find(pass, table, *key, top) : nullptr;
    let_go_of_all_but_rows_in_earlier(pass, table.id,
                                      kept ? kept->row_ids().size() : rows_of(pass.doc, table));
    const std::size_t unsettled = pass.unsettled;
    // A table that a letter reached measures again only the cells whose texts it changed.
    AlikeCells alike =
        in_pages && !kept && !measured ? pass.caches.plans_in_pages.alike_cells(pass, *key) : AlikeCells{};
    TablePlan fresh = kept       ? TablePlan{}
                      : measured ? plan_from_measures(pass, table, *measured)
                                 : plan_table(pass, table, column.width, alike);
    const TablePlan& plan = kept ? *kept : fresh;
    if (in_pages)
        ++(measured ? pass.caches.work.tables_planned_from_measures
                    : pass.caches.work.tables_measured_in_pages);
    if (in_pages && !kept && !measured && pass.unsettled == unsettled && worth_measures(pass, table, plan)) {
        pass.caches.plans_in_pages.keep(pass, *key, plan);
        pass.caches.plans_in_pages.keep_alike_cells(pass, *key, std::move(alike));
    }
    if (kept && has_rows_left_out(*kept))
        pass.out->rows_left_out = true;
    const Column own =
        aligned_within(column, table_align(pass, table), std::min(plan.total_width, column.width));
    const Column captions = caption_band(pass, column, own);
    y = layout_each(pass, plan.captions, captions, top);
    const double rows_top = y;
    follow_held_row(pass, plan, rows_top);
    y = place_table(pass, table, plan, own.x, y);
    if (key && !kept && !measured && pass.unsettled == unsettled && worth_keeping(pass, plan, rows_top, y))
        pass.caches.table_plans.store(*key, std::move(fresh), pass.doc);
    const double left = std::min(own.x, captions.x);
    return pass.add_box(table.id, {left, std::max(own.right(), captions.right()) - left}, top,
                        y + space_after);
}

bool try_float_table(Pass& pass, const NodeView& table, FloatSide side, Column column, double y)
{
    const double least = kMinFloatEm * pass.em();
    double width = std::min(pass.px(pass.style(BlockRole::Table).width), max_float_width(column));
    if (width < least || !leaves_room_for_text(column, width, pass.em()))
        return false;
    if (const double planned = is_planned(pass, table) ? plan_table(pass, table, width).total_width : 0;
        planned > 0)
        width = std::clamp(planned, least, width);

    const Column own = float_column(column, side, width);
    const double top = pass.floats.free_top(own, y);
    const ScopeGuard guard(pass);
    pass.scope.in_floated_table = true;
    if (const double bottom = layout_table_in_flow(pass, table, own, top); bottom > top)
        pass.floats.add(side, own, top, bottom, pass.em());
    return true;
}

/// The cells of a table's first row give the weights to all its rows.
std::vector<double> stray_row_weights(const Document& doc, const NodeView& row, std::size_t count)
{
    const bool in_table = doc.get(row.parent).kind == NodeKind::Table;
    const NodeView model = in_table ? doc.get(first_child_of_kind(doc, row.parent, NodeKind::Row)) : row;
    std::vector<double> weights;
    for (NodeId cell : children_of_kind(doc, model, NodeKind::Cell))
        weights.push_back(column_weight(doc.get(cell)));
    weights.resize(count, 1);
    return weights;
}

bool has_block_children(const Document& doc, const NodeView& cell)
{
    return std::ranges::any_of(cell.children, [&](NodeId id) {
        const NodeKind kind = doc.get(id).kind;
        return kind != NodeKind::Doc && kind != NodeKind::Column;
    });
}

}  // namespace

double layout_table(Pass& pass, const NodeView& node, Column column, double y)
{
    const FloatSide side = side_named(node.float_side());
    if (side != FloatSide::None && !pass.scope.in_floated_table && !pass.scope.in_margin) {
        if (try_float_table(pass, node, side, column, y))
            return y;
        y = pass.floats.clear(column, y);
    }
    return layout_table_in_flow(pass, node, column, y);
}

double layout_stray_row(Pass& pass, const NodeView& node, Column column, double y)
{
    const std::vector<NodeId> cells = children_of_kind(pass.doc, node, NodeKind::Cell);
    if (cells.empty())
        return layout_each(pass, node.children, column, y);
    const std::vector<double> weights = stray_row_weights(pass.doc, node, cells.size());
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double x = column.x;
    double bottom = y;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const Column cell{x, std::max(column.width * weights[index] / total, kMinStrayCellWidth)};
        bottom = std::max(
            bottom, layout_node(pass, cells[index], cell.inset(kStrayCellPadding), y + kStrayCellPadding));
        x = cell.right();
    }
    return pass.add_box(node.id, column, y, bottom + kStrayCellPadding + kCellGap);
}

FontRole cell_font(const NodeView& cell)
{
    return cell.level > 0 ? FontRole::bold : FontRole::regular;
}

double layout_cell(Pass& pass, const NodeView& node, Column column, double y)
{
    const double top = y;
    const bool header = node.level > 0;
    const bool has_blocks = has_block_children(pass.doc, node);
    if (!has_blocks || !node.spans.empty())
        y = layout_text(pass, node, BlockRole::Table, cell_font(node), column, y) + kCellGap;
    if (has_blocks) {
        const ScopeGuard guard(pass);
        pass.scope.in_header_cell = header;
        y = layout_each(pass, node.children, column, y);
    }
    y += kCellGap;
    if (header)
        pass.out->cell_fills.push_back(box_between(node.id, column.inset(-kCellGap), top - kCellGap, y));
    return pass.add_box(node.id, column, top, y);
}

}  // namespace quorvel::flow

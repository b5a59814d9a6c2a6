#include "layout/engine/block_dispatch.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "layout/blocks/blocks.h"
#include "layout/blocks/figure_rows.h"
#include "layout/engine/caches.h"
#include "layout/engine/flow_runs.h"
#include "layout/engine/hint_steps.h"
#include "layout/engine/pieces.h"
#include "layout/page_chrome.h"
#include "layout/tables/row_runs.h"
#include "layout/text/paragraph.h"
#include "style/style_sheet_reader.h"

namespace quorvel::flow {
namespace {

constexpr int kMaxDepth = 256;

/// The number of the style that a variant makes of the one in force; that one's own if it has no such
/// variant.
std::uint32_t variant_number(Pass& pass, std::string_view name)
{
    const std::uint32_t outer = pass.scope.style_number;
    const auto [entry, is_new] = pass.memo.variant_numbers.try_emplace({outer, name}, outer);
    if (is_new) {
        DocStyle varied = pass.style();
        if (apply_style_variant(varied, name)) {
            pass.variants.push_back(std::move(varied));
            entry->second = static_cast<std::uint32_t>(pass.variants.size());
        }
    }
    return entry->second;
}

void enter_style(Pass& pass, const NodeView& node)
{
    Scope& scope = pass.scope;
    if (!node.style().empty())
        scope.style_number = variant_number(pass, node.style());
    if (scope.style_number == 0)
        return;
    scope.style = &pass.variants[scope.style_number - 1];
    pass.out->node_styles[node.id] = scope.style_number;
}

double layout_group(Pass& pass, const NodeView& node, Column column, double y)
{
    return pass.add_box(node.id, column, y, layout_children_sequential(pass, node.children, column, y));
}

double layout_chrome(Pass& pass, const NodeView& node, Column column, double y)
{
    if (pass.request.hide_chrome || (pass.request.chrome_in_panel && margin_chrome(pass.doc, node)))
        return y;
    return layout_group(pass, node, column, y);
}

double layout_spaced_text(Pass& pass, const NodeView& node, BlockRole role, Column column, double y)
{
    const double top = y + pass.space_before(role);
    y = layout_role_text(pass, node, role, column, top);
    return pass.add_box(node.id, column, top, y + pass.space_after(role));
}

double layout_by_kind(Pass& pass, const NodeView& node, Column column, double y, Neighbours neighbours)
{
    using enum NodeKind;
    switch (node.kind) {
    case Doc: return layout_root(pass, node, column, y);
    case NumberedHeading: return layout_numbered_heading(pass, node, column, y, neighbours);
    case Heading: return layout_heading(pass, node, column, y, neighbours);
    case Article:
    case Section: return layout_section(pass, node, column, y);
    case Paragraph: return layout_prose(pass, node, column, y);
    case List: return layout_list(pass, node, column, y);
    case ListItem: return layout_list_item(pass, node, column, y);
    case Image: return layout_image(pass, node, column, y);
    case Stretch: return layout_stretch(pass, node, column, y);
    case Columns: return layout_columns(pass, node, column, y);
    case NodeKind::Column:
    case Summary: return layout_children_sequential(pass, node.children, column, y);
    case Quote: return layout_quote(pass, node, column, y);
    case Rule: return layout_rule(pass, node, column, y);
    case Include: return layout_include(pass, node, column, y);
    case CodeBlock: return layout_code_block(pass, node, column, y, neighbours);
    case Note: return layout_note(pass, node, column, y);
    case DefList:
    case Biblio: return layout_entry_list(pass, node, column, y);
    case Term: return layout_spaced_text(pass, node, BlockRole::Term, column, y);
    case Def: return layout_definition(pass, node, column, y);
    case Figure: return layout_figure(pass, node, column, y);
    case Caption: return layout_caption(pass, node, column, y);
    case Ref: return layout_reference(pass, node, column, y);
    case Table: return layout_table(pass, node, column, y);
    case Row: return layout_stray_row(pass, node, column, y);
    case Cell: return layout_cell(pass, node, column, y);
    case Thread: return layout_thread(pass, node, column, y);
    case Message: return layout_message(pass, node, column, y);
    case Footnote: return layout_footnote(pass, node, column, y);
    case Collection: return layout_collection(pass, node, column, y);
    case Chrome: return layout_chrome(pass, node, column, y);
    case Aside:
    case Infobox: return layout_aside(pass, node, column, y);
    case Page: return layout_page(pass, node, column, y);
    case Metadata: return layout_metadata(pass, node, column, y);
    case Properties: return layout_group(pass, node, column, y);
    case Property: return layout_property(pass, node, column, y);
    case Name: return layout_spaced_text(pass, node, BlockRole::PropertyName, column, y);
    case Value: return layout_spaced_text(pass, node, BlockRole::PropertyValue, column, y);
    }
    return y;
}

bool clears_floats(const NodeView& node)
{
    using enum NodeKind;
    switch (node.kind) {
    case Image:
    case Figure:
    case Table: return node.float_side().empty();
    case Article:
    case Columns:
    case Rule:
    case Include:
    case CodeBlock:
    case Thread:
    case Collection:
    case Properties:
    case Property: return true;
    default: return false;
    }
}

/// The box that a block has just recorded; for a kind that records none, all that it took.
LayoutBox own_box(const LayoutBoxes& boxes, std::size_t first, const LayoutBox& whole)
{
    const std::size_t found = boxes.find_last(whole.node, first);
    return found < boxes.size() ? boxes[found] : whole;
}

/// Records a block as stepped over on its hint, or on a run's copy of it, and answers where it ends.
template <typename Hint>
double step_over(Pass& pass, NodeId id, const Hint& hint, Column column, double y)
{
    pass.out->boxes.push_back(stepped_box(id, hint, column, y));
    return stepped_bottom(hint, y);
}

/// Notes a block stepped over that holds others, whose insides the layout does not show.
void note_stepped_over(Pass& pass, NodeId id, std::uint64_t measurement)
{
    pass.out->stepped_over.push_back({.node = id, .measurement = measurement});
}

/// The hint of a block just laid out from `y` to `bottom`, whose boxes begin at `first_box`.
HeightHints::Hint measured_hint(const Pass& pass, NodeId id, Column column, double y, double bottom,
                                std::size_t first_box)
{
    const LayoutBox box = own_box(pass.out->boxes, first_box, box_between(id, column, y, bottom));
    return {.advance = static_cast<double>(bottom) - y,
            .width = kept_width(column),
            .box_x = static_cast<float>(box.x - column.x),
            .box_y = static_cast<float>(box.y - y),
            .box_w = static_cast<float>(box.w),
            .box_h = static_cast<float>(box.h),
            .measurement = HeightHints::next_measurement()};
}

/// Whether two hints tell the same of a block, whatever measurement wrote them and run holds them.
bool measured_alike(const HeightHints::Hint& one, const HeightHints::Hint& other)
{
    return one.advance == other.advance && one.width == other.width && one.box_x == other.box_x &&
           one.box_y == other.box_y && one.box_w == other.box_w && one.box_h == other.box_h &&
           one.neighbours == other.neighbours && one.inner_y == other.inner_y &&
           one.placed_y == other.placed_y && one.rides_row == other.rides_row;
}

/// The estimate of a block of a flow that holds others and was measured at another width than the column's,
/// where the view asks for such blocks to be estimated and the pass can; none otherwise. Those of cells,
/// figures and the margin are left out, which their holder measures.
std::optional<Estimates::Estimate> estimate_of(const Pass& pass, const HeightHints::Hint& hint,
                                               const NodeView& node, Column column, double y)
{
    const Scope& scope = pass.scope;
    if (!pass.request.estimate_unmeasured || !pass.estimates_holders() || !hint.measured() ||
        node.children.empty() || scope.table_depth > 0 || scope.in_figure || scope.in_margin ||
        scope.container)
        return std::nullopt;
    return pass.estimates.estimate(pass, node, column, y);
}

/// Steps over a block if its hint says that it is out of sight, or, where it was not measured at this width,
/// if an estimate of it does; else lays it out and renews the hint.
double skip_or_lay_out(Pass& pass, NodeId id, Column column, double y, Neighbours neighbours)
{
    HeightHints& hints = *pass.request.height_hints;
    const HeightHints::Hint hint = hints.known(id).value_or(HeightHints::Hint{});
    const NodeView node = pass.doc.get(id);
    if (!pass.first_inside)
        pass.first_inside = y;
    if (fits(hint, column, neighbours)) {
        if (!pass.in_band(y, static_cast<double>(y + hint.advance))) {
            pass.estimates.learn(pass, node, kept_width(column),
                                 {hint.advance, hint.box_x, hint.box_y, hint.box_w, hint.box_h});
            pass.out->partial = true;
            if (!node.children.empty())
                note_stepped_over(pass, id, hint.measurement);
            return step_over(pass, id, hint, column, y);
        }
    } else if (const std::optional<Estimates::Estimate> estimate = estimate_of(pass, hint, node, column, y);
               estimate && !pass.in_band(y, static_cast<double>(y + estimate->advance))) {
        // It keeps no hint, and what holds it none either: an estimate is no measure.
        pass.out->partial = true;
        pass.out->settles_later = true;
        ++pass.unsettled;
        if (!node.children.empty())
            note_stepped_over(pass, id, 0);
        return step_over(pass, id, *estimate, column, y);
    }

    const bool counted = pass.request.measure_blocks > 0 && pass.below_band(y);
    if (counted && node.children.empty())
        ++pass.blocks_measured;
    const std::size_t cells_measured = pass.caches.work.cells_measured;
    const LayoutBoxes& boxes = pass.out->boxes;
    const std::size_t first_box = boxes.size();
    const std::size_t unsettled = pass.unsettled;
    const std::optional<double> outer_first = std::exchange(pass.first_inside, std::nullopt);
    const double bottom = layout_node(pass, id, column, y, neighbours);
    const double inner_y = pass.first_inside.value_or(y) - y;
    pass.first_inside = outer_first;
    HeightHints::Hint written;
    if (!pass.floats.any_below(bottom)) {
        const HeightHints::Hint measured = measured_hint(pass, id, column, y, bottom, first_box);
        // A block that holds others stands for its kind also where some of them were estimated.
        const bool settled = pass.unsettled == unsettled;
        if (settled || !node.children.empty())
            pass.estimates.learn(
                pass, node, kept_width(column),
                {measured.advance, measured.box_x, measured.box_y, measured.box_w, measured.box_h});
        if (settled) {
            written = measured;
            written.neighbours = as_bits(neighbours);
            written.inner_y = static_cast<float>(inner_y);
            written.rides_row = pass.memo.rides_row == id && bottom == y;
        }
    }
    // A table's blocks are laid out inside its cells, not in the flow: they count as the cells it measured,
    // once it keeps its measure. One that floats keeps none, and is laid out again by every layout.
    if (counted && node.kind == NodeKind::Table && written.measured())
        pass.blocks_measured += std::max<std::size_t>(1, pass.caches.work.cells_measured - cells_measured);
    // The blocks laid out inside it may have written hints of their own since, and dropped its run.
    if (const std::optional<HeightHints::Hint> before = hints.known(id)) {
        // A block that holds none and measured as before keeps its hint, and the run that holds it.
        if (node.children.empty() && written.measured() && measured_alike(*before, written))
            return bottom;
        hints.drop_run_of(*before);
    }
    hints.write(id, written);
    return bottom;
}

}  // namespace

Neighbours neighbours_of(const Document& doc, std::span<const NodeId> ids, std::size_t index)
{
    // The index before the first wraps around, and so lies outside like the one after the last.
    const auto is = [&](std::size_t at, NodeKind kind) {
        return at < ids.size() && doc.get(ids[at]).kind == kind;
    };
    const bool joins = doc.plain_lines && is(index, NodeKind::CodeBlock);
    return {.metadata_follows = is(index + 1, NodeKind::Metadata),
            .code_before = joins && is(index - 1, NodeKind::CodeBlock),
            .code_after = joins && is(index + 1, NodeKind::CodeBlock)};
}

std::uint8_t as_bits(Neighbours neighbours)
{
    return neighbours.metadata_follows | neighbours.code_before << 1 | neighbours.code_after << 2;
}

double lay_out_in_flow(Pass& pass, std::span<const NodeId> ids, std::size_t index, Column column, double y,
                       bool hinted)
{
    const NodeId id = ids[index];
    if (!pass.doc.has(id))
        return y;
    if (pass.floats.any_below(y) && clears_floats(pass.doc.get(id)))
        y = pass.floats.clear(column, y);
    const Neighbours neighbours = neighbours_of(pass.doc, ids, index);
    // Beside a double, the height of a block depends on where it stands.
    return hinted && !pass.floats.any_below(y) ? skip_or_lay_out(pass, id, column, y, neighbours)
                                               : layout_node(pass, id, column, y, neighbours);
}

double lay_out_each(Pass& pass, std::span<const NodeId> ids, std::size_t begin, std::size_t end,
                    Column column, double y)
{
    const bool hinted = pass.request.height_hints && !pass.scope.measuring;
    for (std::size_t index = begin; index < end; ++index)
        y = lay_out_in_flow(pass, ids, index, column, y, hinted);
    return y;
}

double layout_node(Pass& pass, NodeId id, Column column, double y, Neighbours neighbours)
{
    if (!pass.doc.has(id) || pass.scope.depth >= kMaxDepth)
        return y;
    pass.caches.stop.give_up_if_asked();
    const NodeView node = pass.doc.get(id);
    const ScopeGuard guard(pass);
    ++pass.scope.depth;
    pass.scope.in_cut |= id == pass.request.cut;
    enter_style(pass, node);
    return layout_by_kind(pass, node, column, y, neighbours);
}

double layout_children_sequential(Pass& pass, std::span<const NodeId> ids, Column column, double y)
{
    const bool hinted = pass.request.height_hints && !pass.scope.measuring;
    // Before any block of the flow is stepped over on a hint that a change of its row of pictures outdated.
    if (hinted)
        bring_picture_rows_up_to_date(pass, ids, column);
    if (lays_out_in_pieces(pass, ids))
        return lay_out_in_pieces(pass, ids, column, y);
    return hinted && ids.size() >= kLongFlow ? lay_out_in_runs(pass, ids, column, y)
                                             : lay_out_each(pass, ids, 0, ids.size(), column, y);
}

void note_placed_block(Pass& pass, NodeId id, Column column, PlacedBlock place)
{
    if (!pass.request.height_hints || pass.scope.measuring)
        return;
    if (!pass.first_inside)
        pass.first_inside = place.top;
    HeightHints& hints = *pass.request.height_hints;
    if (const std::optional<HeightHints::Hint> before = hints.known(id))
        hints.drop_run_of(*before);
    HeightHints::Hint hint = measured_hint(pass, id, column, place.top, place.bottom, place.first_box);
    hint.neighbours = HeightHints::Hint::kPlacedByParent;
    hint.placed_y = static_cast<float>(place.top - place.parent_top);
    hints.write(id, hint);
}

void note_hidden_blocks(Pass& pass, std::span<const NodeId> ids)
{
    if (!pass.request.height_hints || pass.scope.measuring)
        return;
    HeightHints& hints = *pass.request.height_hints;
    for (NodeId id : ids) {
        if (const std::optional<HeightHints::Hint> before = hints.known(id))
            hints.drop_run_of(*before);
        hints.write(id, {.neighbours = HeightHints::Hint::kHiddenByParent});
    }
}

double layout_each(Pass& pass, std::span<const NodeId> ids, Column column, double y)
{
    for (NodeId id : ids)
        y = layout_node(pass, id, column, y);
    return y;
}

}  // namespace quorvel::flow

/*
 * Builds tables from the tags of their rows, cells, columns and row groups. A table proper has
 * both a container frame and an entry in `tables_`. One within a block of text has only a frame
 * and is written as lines with bars between the cells, and in a layout table rows and cells are
 * mere block boundaries. End tags may be absent, so a new row or cell first ends the one before
 * it. Rowspans are settled when a row group or the table ends, since only then is the number of
 * rows known.
 */
#include <algorithm>
#include <ranges>
#include <span>

#include "document/node_building.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import/html/block_builder.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

// Limits a single colspan as well as all the columns that `add_columns` records for one table.
constexpr int kMaxColumns = 1000;
constexpr int kMaxRowspan = 65534;

/// A rowspan that reaches to the end of its row group.
constexpr int kRestOfGroup = 0;

/// A colspan or rowspan; 1 when it is absent, malformed or below `least`.
int span_attr(std::string_view attrs, std::string_view name, int least, int most)
{
    // A colspan of "5000" becomes 1000 and one of "0" becomes 1, whereas a rowspan of "0" is kept,
    // because its `least` is `kRestOfGroup`.
    const std::optional<int> span = parse_int(trimmed(html_attr(attrs, name)));
    return span && *span >= least ? std::min(*span, most) : 1;
}

int width_percent(std::string_view attrs)
{
    // A width in the style goes before the attribute.
    const std::string styled = css_decl(attrs, "width");
    return table_width_percent(styled.empty() ? html_keyword_attr(attrs, "width") : styled);
}

/// A border of no width draws no lines, unless `frame` or `rules` asks for some; any other border draws
/// the program's own.
void lines_from(Node& table, std::string_view attrs)
{
    if (html_has_attr(attrs, "border") && parse_int(trimmed(html_attr(attrs, "border"))) == 0) {
        table.set_frame("void");
        table.set_rules("none");
    }
    // These come after the border so that they can replace what a border of 0 set. Each works
    // alone: with only `rules` given, the frame stays void.
    if (std::string frame = table_frame_word(html_attr(attrs, "frame")); !frame.empty())
        table.set_frame(std::move(frame));
    if (std::string rules = table_rules_word(html_attr(attrs, "rules")); !rules.empty())
        table.set_rules(std::move(rules));
}

bool is_centred(std::string_view attrs)
{
    // Of the separate margins both must be auto, while in the short form one is enough, as in "0
    // auto".
    return html_keyword_attr(attrs, "align") == "center" ||
           (css_decl(attrs, "margin-left") == "auto" && css_decl(attrs, "margin-right") == "auto") ||
           contains(css_decl(attrs, "margin"), "auto");
}

void align_from(Node& node, std::string_view attrs)
{
    // Most rows and cells of a long table carry no attributes, and each look-up would read them again.
    if (is_blank(attrs))
        return;
    node.set_align(html_cell_align(attrs));
    node.set_valign(html_cell_valign(attrs));
}

int row_level_in(std::string_view group_tag)
{
    if (group_tag == "thead")
        return kHeadRow;
    return group_tag == "tfoot" ? kFootRow : 0;
}

/// Keeps every cell of these children of a table from reaching below the last of them.
void resolve_rowspans(Document& doc, std::span<const NodeId> children)
{
    // Going upwards, this counts the current row and those below it. Of three rows, a rowspan of 5
    // in the first becomes 3, and one that reaches to the end of the group becomes 2 in the
    // second.
    int rows_left = 0;
    for (const NodeId row : std::views::reverse(children)) {
        if (doc.get(row).kind != NodeKind::Row)
            continue;
        ++rows_left;
        for (const NodeId cell : doc.get(row).children) {
            const int rowspan = doc.get(cell).rowspan();
            if (rowspan == kRestOfGroup || rowspan > rows_left)
                doc.edit(cell).set_rowspan(rows_left);
        }
    }
}

}  // namespace

void Builder::open_table(std::string_view attrs)
{
    // Text is open, so the table gets a frame without a node and no entry in `tables_`; its rows
    // then become lines.
    if (text_frame_node() != kNoNode) {
        add_break();
        push({"table"});
        return;
    }
    Node& table = doc_.edit(create_block(NodeKind::Table));
    table.set_float_side(table_float_side(attrs));
    table.set_width(width_percent(attrs));
    table.set_valign(html_cell_valign(attrs));
    lines_from(table, attrs);
    // A table that floats to a side is not centred as well.
    if (table.float_side().empty() && is_centred(attrs))
        table.set_align("center");
    // The entry and the container frame go in together, as `current_table` takes the last entry
    // for that of the innermost such frame.
    tables_.push_back({table.id});
    push({"table", FrameKind::Container, table.id});
}

void Builder::open_layout_table()
{
    block_boundary();
    // Without a node in the frame, what the cells hold goes to the blocks around the table.
    push({.tag = "table", .layout_table = true});
}

void Builder::settle_table()
{
    // Needed even when no group is open, for the rows that stand in none.
    finish_row_group(tables_.back());
    // Columns with nothing but the default `l` say no more than an empty value.
    if (Node& table = doc_.edit(tables_.back().node); is_blank(table.cols(), "l"))
        table.set_cols({});
    tables_.pop_back();
}

/// Null when the innermost table is flattened or has become lines of text.
Builder::OpenTable* Builder::current_table()
{
    const auto frame = top_index("table");
    // A flattened table has no entry, so the last one would belong to a table further out.
    return frame && frames_[*frame].kind == FrameKind::Container ? &tables_.back() : nullptr;
}

bool Builder::in_layout_table() const
{
    const auto frame = top_index("table");
    return frame && frames_[*frame].layout_table;
}

void Builder::add_columns(std::string_view attrs)
{
    const OpenTable* table = current_table();
    if (!table || text_frame_node() != kNoNode)
        return;
    const std::string align = html_cell_align(attrs);
    const auto count =
        static_cast<std::size_t>(std::clamp(leading_int(html_attr(attrs, "span")), 1, kMaxColumns));
    // A span of 3 with centred alignment adds "ccc". Columns that would take the total over the
    // limit are left out altogether, not in part.
    if (Node& node = doc_.edit(table->node); node.cols().size() + count <= kMaxColumns)
        node.set_cols(node.cols() + std::string(count, align.empty() ? 'l' : align.front()));
}

void Builder::open_row_group(std::string_view name, std::string_view attrs)
{
    if (!current_table())
        return;
    // The cell and the row before need not have had their end tags.
    pop_to(*top_index("table") + 1);
    // Rows that came before, even outside any group, are settled here, so that none of their cells
    // reaches into the new group.
    finish_row_group(tables_.back());
    tables_.back().group = RowGroup{std::string(name), html_cell_align(attrs), html_cell_valign(attrs)};
}

void Builder::close_row_group(std::string_view name)
{
    const OpenTable* table = current_table();
    if (!table || !table->group || table->group->tag != name)
        return;
    // The last row may lack its end tag, and has to end before the group does.
    close_row_or_cell("tr");
    finish_row_group(tables_.back());
}

void Builder::finish_row_group(OpenTable& table)
{
    const std::span<const NodeId> children = doc_.get(table.node).children;
    resolve_rowspans(doc_, children.subspan(table.settled_children));
    // Rows up to here have their final rowspans, so the next call starts after them: with one head
    // row settled, it begins at the second child.
    table.settled_children = children.size();
    table.group.reset();
}

void Builder::open_row(std::string_view attrs)
{
    if (in_layout_table()) {
        block_boundary();
        return;
    }
    // The order matters: the row is on top only once its cell has ended, and the table only once
    // the row has.
    if (top_holds(NodeKind::Cell))
        pop();
    if (top_holds(NodeKind::Row))
        pop();
    // Without a table directly on top, as in a flattened one, a row only starts a new line.
    if (!top_holds(NodeKind::Table)) {
        add_break();
        return;
    }

    Node& row = doc_.edit(create_block(NodeKind::Row));
    align_from(row, attrs);
    // The row's own alignment goes before that of its group, which fills in only what the row
    // leaves empty.
    if (const std::optional<RowGroup>& group = tables_.back().group) {
        row.level = row_level_in(group->tag);
        if (row.align().empty())
            row.set_align(group->align);
        if (row.valign().empty())
            row.set_valign(group->valign);
    }
    push({"tr", FrameKind::Container, row.id});
}

void Builder::open_cell(std::string_view name, std::string_view attrs)
{
    if (in_layout_table()) {
        block_boundary();
        return;
    }
    if (top_holds(NodeKind::Cell))
        pop();
    // A cell straight in a table gets a row made for it, which still inherits from the row group.
    if (top_holds(NodeKind::Table))
        open_row({});
    if (!top_holds(NodeKind::Row)) {
        // The bar stands only between cells, not at the start of a line or of the text, so three
        // cells read "a | b | c".
        if (const char before = last_char(target()); before != '\0' && before != '\n')
            emit(" | ");
        return;
    }

    Node& cell = doc_.edit(create_block(NodeKind::Cell));
    cell.level = name == "th" ? kHeaderCell : 0;
    if (!is_blank(attrs)) {
        cell.set_colspan(span_attr(attrs, "colspan", 1, kMaxColumns));
        cell.set_rowspan(span_attr(attrs, "rowspan", kRestOfGroup, kMaxRowspan));
        cell.set_width(width_percent(attrs));
        align_from(cell, attrs);
    }
    // A cell takes runs rather than blocks, which is why a table that opens within it becomes
    // lines.
    push({std::string(name), FrameKind::TextBlock, cell.id});
}

// An end tag counts only if its frame lies within the innermost table. With a cell at index 3 and
// a flattened table at 5, the cell stays open. A name that is not open gives an empty optional,
// which is never the greater, so nothing closes.
void Builder::close_row_or_cell(std::string_view name)
{
    // A table within a cell has no frames for its own rows and cells, and must not close the outer ones.
    if (in_layout_table())
        block_boundary();
    else if (top_index(name) > top_index("table"))
        close_frame(name);
}

}  // namespace quorvel

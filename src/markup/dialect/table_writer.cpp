/*
 * Writes a table either as pipe rows or as nested row and cell blocks. `write_table` settles the
 * form once for the whole table, since one row or cell that pipes cannot express turns all of them
 * into blocks. It then writes the opening line and the children in their order, closes the table,
 * and puts after it what the rows held outside their cells. In the pipe form the separator lines
 * carry column alignment, so `cols` may be left out of the opening line.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/block_writer.h"
#include "markup/dialect/inline_writer.h"
#include "markup/dialect/line_syntax.h"
#include "markup/dialect/opening_line.h"

namespace quorvel {
namespace {

using Nodes = std::vector<NodeView>;

Nodes children_of_kind(const Document& doc, NodeView parent, NodeKind kind)
{
    Nodes found;
    for (const NodeId id : parent.children)
        if (doc.get(id).kind == kind)
            found.push_back(doc.get(id));
    return found;
}

bool is_header(NodeView cell)
{
    return cell.level > 0;
}

bool is_aligned(NodeView node)
{
    return !node.align().empty() || !node.valign().empty();
}

bool is_plain_cell(NodeView cell)
{
    // A pipe cell is one line of inline text, with no place for child blocks, spans or an
    // alignment of its own.
    return cell.children.empty() && cell.colspan() <= 1 && cell.rowspan() <= 1 && !is_aligned(cell);
}

bool fits_pipe_rows(const Document& doc, const Nodes& rows)
{
    return std::ranges::all_of(rows, [&](NodeView row) {
        const Nodes cells = children_of_kind(doc, row, NodeKind::Cell);
        // A head row fits if it comes first and holds nothing but header cells. `rows.front()` is
        // sound here, as the test runs only when there is a row. A table without rows counts as
        // fitting.
        const bool is_plain_head =
            row.level == kHeadRow && row.id == rows.front().id && std::ranges::all_of(cells, is_header);
        return (row.level == 0 || is_plain_head) && !is_aligned(row) &&
               std::ranges::all_of(cells, is_plain_cell);
    });
}

/// Whether the separator lines of a table in pipe rows say all that its `cols` does.
bool separators_carry_cols(const Document& doc, NodeView table, const Nodes& rows)
{
    // A 'd' column is ruled like an 'r' one and would be read back as 'r', so `cols` must then
    // stay in the opening line. It must stay too when no cell is a header, because no separator
    // line is written at all.
    return !contains(table.cols(), 'd') && std::ranges::any_of(rows, [&](NodeView row) {
        return std::ranges::any_of(children_of_kind(doc, row, NodeKind::Cell), is_header);
    });
}

std::string_view separator_cell(char alignment)
{
    switch (alignment) {
    case 'c': return " :---: |";
    case 'r':
    case 'd': return " ---: |";
    default: return " --- |";
    }
}

void write_pipe_row(const BlockWriter& writer, const Nodes& cells, std::string_view cols)
{
    std::string line = "|";
    for (const NodeView& cell : cells)
        line.append(" ").append(serialize_pipe_cell(cell)).append(" |");
    // A data row such as "| - |" would be read as a separator. Written as "| \- |" it holds a byte
    // that no separator has. The dash is sure to be found, since the test requires one.
    if (looks_like_table_separator(line))
        line.insert(line.find('-'), "\\");
    writer.line({line});

    if (std::ranges::none_of(cells, is_header))
        return;
    // With `cols` "lc", two cells give "| --- | :---: |". The three dashes matter: past a table's
    // second line, the reader takes shorter ones for data.
    std::string separator = "|";
    for (std::size_t column = 0; column < cells.size(); ++column)
        separator += separator_cell(byte_at(cols, column));
    writer.line({separator});
}

void write_cell_block(const BlockWriter& writer, NodeView cell)
{
    writer.line({opening_line(cell)});
    const BlockWriter inside = writer.indented();
    // Text in a block cell stands on lines of its own, so line starts that would open a block are
    // escaped. Cells with children go through the general writer.
    if (cell.children.empty() && has_text(cell))
        inside.line({protect_line_starts(serialize_inlines(cell), FirstLine::Bare)});
    else
        inside.content(cell);
    writer.line({kColons});
}

void write_row_block(const BlockWriter& writer, NodeView row, const Nodes& cells)
{
    writer.line({opening_line(row)});
    for (const NodeView& cell : cells)
        write_cell_block(writer, cell);
    writer.line({kColons});
}

/// Writes what the rows hold outside their cells, for which a table has no place.
void write_row_leftovers(const BlockWriter& writer, const Nodes& rows)
{
    for (const NodeView& row : rows) {
        writer.stray_text(row);
        for (const NodeId child : row.children)
            if (writer.doc.get(child).kind != NodeKind::Cell)
                writer.block(child);
    }
}

}  // namespace

void write_table(const BlockWriter& writer, NodeView table)
{
    const Document& doc = writer.doc;
    const Nodes rows = children_of_kind(doc, table, NodeKind::Row);
    // Must be known before the first line goes out, as both the opening line and the rows depend
    // on it.
    const bool piped = fits_pipe_rows(doc, rows);

    // The columns are cleared on a copy, because the separator lines below still need
    // `table.cols()`.
    Node shown(table);
    if (piped && separators_carry_cols(doc, table, rows))
        shown.set_cols({});
    writer.line({opening_line(shown)});
    writer.stray_text(table);

    for (const NodeId id : table.children) {
        const NodeView child = doc.get(id);
        if (child.kind != NodeKind::Row)
            (piped ? writer : writer.indented()).block(id);
        else if (piped)
            write_pipe_row(writer, children_of_kind(doc, child, NodeKind::Cell), table.cols());
        else
            write_row_block(writer, child, children_of_kind(doc, child, NodeKind::Cell));
    }
    writer.end_container();
    // Comes after the table is closed, or these blocks would be read as part of it.
    write_row_leftovers(writer, rows);
}

}  // namespace quorvel

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "markup/dialect/block_reader.h"
#include "markup/dialect/line_syntax.h"

namespace quorvel {
namespace {

/// Whether the table's line number `index`, counted from 0, separates rows. Past the place where the
/// separator belongs, a row of single dashes is data.
bool is_separator(std::string_view line, std::size_t index)
{
    if (!looks_like_table_separator(line))
        return false;
    const auto is_ruled = [](const std::string& cell) { return contains(cell, "---"); };
    return index <= 1 || std::ranges::all_of(split_table_row(line), is_ruled);
}

char alignment_letter(std::string_view separator_cell)
{
    if (!separator_cell.ends_with(':'))
        return 'l';
    return separator_cell.starts_with(':') ? 'c' : 'r';
}

void read_alignments(std::string_view separator, Node& table)
{
    std::string letters;
    for (const std::string& cell : split_table_row(separator))
        letters += alignment_letter(cell);
    if (table.cols().empty() && !is_blank(letters, "l"))
        table.set_cols(letters);
}

/// Adds a row of the cells in `line`; `cells` is room for their texts that the rows share.
void add_row(BlockReader& reader, NodeId table, std::string_view line, int cell_level,
             std::vector<std::string>& cells)
{
    const NodeId row = reader.doc.create(NodeKind::Row, table);
    split_table_row(line, cells);
    // A long table has many rows, each of which then holds its cells in one allocation of their size.
    reader.doc.edit(row).children.reserve(cells.size());
    for (const std::string& text : cells) {
        Node& cell = reader.add(NodeKind::Cell, row);
        cell.level = cell_level;
        reader.set_text(cell, text);
    }
}

}  // namespace

bool read_pipe_table(BlockReader& reader)
{
    const auto after_bar = strip_prefix(reader.line().content, "|");
    if (!after_bar || !contains(*after_bar, '|'))
        return false;

    const NodeId table =
        reader.parent_kind() == NodeKind::Table ? reader.parent() : reader.add(NodeKind::Table).id;
    bool has_row = false;
    std::vector<std::string> cells;
    for (std::size_t index = 0; reader.line().content.starts_with('|'); ++index) {
        const std::string_view line = reader.take_line().content;
        if (is_separator(line, index)) {
            read_alignments(line, reader.doc.edit(table));
            continue;
        }
        const bool is_head = !has_row && is_separator(reader.line().content, index + 1);
        add_row(reader, table, line, is_head ? kHeaderCell : 0, cells);
        has_row = true;
        // Between rows the reader holds no node for writing: a long table is packed as it is read, while
        // its rows are at hand, rather than held whole until its end.
        reader.doc.pack_recent();
    }
    return true;
}

}  // namespace quorvel

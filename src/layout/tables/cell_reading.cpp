#include "layout/tables/cell_reading.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "document/node_building.h"
#include "document/text_queries.h"
#include "document/text_scanning.h"
#include "foundation/text.h"

namespace quorvel::flow {
namespace {

bool is_header_cell(const NodeView& cell)
{
    return cell.level != 0;
}

bool has_only_header_cells(const Document& doc, NodeId row)
{
    bool any = false;
    for (const NodeId id : doc.get(row).children) {
        const NodeView cell = doc.get(id);
        if (cell.kind != NodeKind::Cell)
            continue;
        if (!is_header_cell(cell))
            return false;
        any = true;
    }
    return any;
}

std::string first_known(std::string (*canonical)(std::string_view),
                        std::initializer_list<std::string_view> words)
{
    for (std::string_view word : words) {
        if (std::string known = word.empty() ? "" : canonical(word); !known.empty())
            return known;
    }
    return {};
}

// Most cells and rows of a long table are given no attribute at all, which is told before any is read.
bool aligns_by_default(const NodeView& node)
{
    return node.attributes.at_defaults() || node.align().empty();
}

bool valigns_by_default(const NodeView& node)
{
    return node.attributes.at_defaults() || node.valign().empty();
}

}  // namespace

std::vector<bool> find_header_rows(const Document& doc, std::span<const NodeId> rows)
{
    std::vector<bool> header(rows.size());
    if (std::ranges::any_of(rows, [&](NodeId row) { return doc.get(row).level != 0; })) {
        for (std::size_t index = 0; index < rows.size(); ++index)
            header[index] = doc.get(rows[index]).level == kHeadRow;
        return header;
    }
    const auto body =
        std::ranges::find_if_not(rows, [&](NodeId row) { return has_only_header_cells(doc, row); });
    if (body != rows.end())
        std::fill_n(header.begin(), body - rows.begin(), true);
    return header;
}

CellAlign horizontal_align(const NodeView& table, const NodeView& row, const NodeView& cell,
                           const GridCell& place)
{
    const std::string_view letter = !table.attributes.at_defaults() && place.col < table.cols().size()
                                        ? table.cols().view().substr(place.col, 1)
                                        : "";
    // Most cells of a long table are given no alignment at all.
    if (aligns_by_default(cell) && aligns_by_default(row) && letter.empty())
        return CellAlign::Left;
    const std::string align = first_known(canonical_align, {cell.align(), row.align(), letter});
    if (align == "decimal") {
        const bool is_datum = !is_header_cell(cell) && place.colspan == 1;
        return is_datum || !cell.align().empty() ? CellAlign::Decimal : CellAlign::Center;
    }
    if (align == "center")
        return CellAlign::Center;
    return align == "right" ? CellAlign::Right : CellAlign::Left;
}

CellVAlign vertical_align(const NodeView& table, const NodeView& row, const NodeView& cell)
{
    if (valigns_by_default(cell) && valigns_by_default(row) && valigns_by_default(table))
        return is_header_cell(cell) ? CellVAlign::Bottom : CellVAlign::Top;
    const std::string align = first_known(canonical_valign, {cell.valign(), row.valign(), table.valign()});
    if (align == "middle")
        return CellVAlign::Middle;
    if (align == "baseline")
        return CellVAlign::Baseline;
    return align == "bottom" || (align.empty() && is_header_cell(cell)) ? CellVAlign::Bottom
                                                                        : CellVAlign::Top;
}

bool is_datum(const NodeView& cell, const GridCell& place)
{
    return place.colspan == 1 && !is_header_cell(cell);
}

namespace {

/// Whether a run's text holds more than blanks, read a piece at a time rather than copied whole.
bool holds_more_than_blanks(const InlineSpan& span)
{
    for (std::size_t piece = 0; piece < span.text.piece_count(); ++piece) {
        if (!is_blank(span.text.piece(piece)))
            return true;
    }
    return false;
}

/// Whether the runs of a cell hold nothing but blanks. Most cells hold one run, which is read where it lies
/// in the node rather than through an iterator of the list.
bool holds_only_blanks(const NodeView& cell)
{
    if (cell.spans.size() == 1)
        return !holds_more_than_blanks(cell.spans.front());
    return std::ranges::none_of(cell.spans, holds_more_than_blanks);
}

}  // namespace

NumberVote number_vote(const NodeView& cell, const GridCell& place, CellAlign align)
{
    if (!is_datum(cell, place))
        return NumberVote::None;
    // Only the text of a cell aligned right is read for a number; of any other, a long word's among them,
    // only whether it holds more than blanks.
    if (align != CellAlign::Right)
        return holds_only_blanks(cell) ? NumberVote::None : NumberVote::Other;
    const std::string text = plain_text(cell);
    if (is_blank(text))
        return NumberVote::None;
    return align == CellAlign::Right && numeric_text(text) ? NumberVote::Number : NumberVote::Other;
}

NumberVote number_vote(const Document& doc, const GridCell& place, CellAlign align)
{
    return number_vote(doc.get(place.node), place, align);
}

void count_vote(NumberVotes& votes, NumberVote vote, int by)
{
    if (vote == NumberVote::Number)
        votes.numbers += by;
    else if (vote == NumberVote::Other)
        votes.others += by;
}

}  // namespace quorvel::flow

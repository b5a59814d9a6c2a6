#pragma once

#include "layout/engine/block_dispatch.h"

// One function for each kind of block, in the order of the files that hold them.

namespace quorvel::flow {

/// Lays a block out in `column` from `y` and answers the y below it.
using BlockLayout = double(Pass& pass, const NodeView& node, Column column, double y);
/// The same, for a block whose spacing depends on the blocks beside it.
using BlockLayoutBeside = double(Pass& pass, const NodeView& node, Column column, double y,
                                 Neighbours neighbours);

BlockLayout layout_aside;

BlockLayout layout_collection;

BlockLayout layout_columns;

BlockLayout layout_root;
BlockLayoutBeside layout_numbered_heading;
BlockLayoutBeside layout_heading;
BlockLayout layout_section;

BlockLayout layout_image;
BlockLayout layout_figure;
BlockLayout layout_caption;
BlockLayout layout_page;

BlockLayout layout_list;
BlockLayout layout_list_item;
BlockLayout layout_entry_list;
BlockLayout layout_definition;
BlockLayout layout_reference;

BlockLayout layout_metadata;
BlockLayout layout_property;

BlockLayout layout_quote;
BlockLayout layout_note;
BlockLayout layout_rule;
BlockLayoutBeside layout_code_block;

BlockLayout layout_stretch;
BlockLayout layout_prose;

BlockLayout layout_table;
BlockLayout layout_stray_row;
BlockLayout layout_cell;
/// The role of the font that a cell's own text is set in.
FontRole cell_font(const NodeView& cell);

BlockLayout layout_thread;
BlockLayout layout_message;
BlockLayout layout_footnote;
/// The room a footnote's key takes before its text: the widest key among the footnote and its siblings,
/// and a space. It is all that the layout of a footnote reads beyond its own nodes.
double footnote_key_room(Pass& pass, const NodeView& footnote);

BlockLayout layout_include;

/// The width of the bar beside a quotation, note, transclusion or message.
inline constexpr double kBarWidth = 3;

/// The indent that stands in for one that leaves too little room.
inline constexpr double kNarrowIndent = 8;

/// How wide the blocks nested in an item or a section stay at the least, so that blocks nested deeper than
/// the column is wide still show their text.
double least_nested_width(const Pass& pass);

}  // namespace quorvel::flow

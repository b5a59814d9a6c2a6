#pragma once

#include "layout/engine/block_dispatch.h"

// One function for each kind of block, in the order of the files that hold them.

namespace quorvel::flow {

double layout_aside(Pass& pass, NodeView node, Column column, double y);

double layout_collection(Pass& pass, NodeView node, Column column, double y);

double layout_columns(Pass& pass, NodeView node, Column column, double y);

double layout_root(Pass& pass, NodeView node, Column column, double y);
double layout_numbered_heading(Pass& pass, NodeView node, Column column, double y, Neighbours neighbours);
double layout_heading(Pass& pass, NodeView node, Column column, double y, Neighbours neighbours);
double layout_section(Pass& pass, NodeView node, Column column, double y);

double layout_image(Pass& pass, NodeView node, Column column, double y);
double layout_figure(Pass& pass, NodeView node, Column column, double y);
double layout_caption(Pass& pass, NodeView node, Column column, double y);
double layout_page(Pass& pass, NodeView node, Column column, double y);

double layout_list(Pass& pass, NodeView node, Column column, double y);
double layout_list_item(Pass& pass, NodeView node, Column column, double y);
double layout_entry_list(Pass& pass, NodeView node, Column column, double y);
double layout_definition(Pass& pass, NodeView node, Column column, double y);
double layout_reference(Pass& pass, NodeView node, Column column, double y);

double layout_metadata(Pass& pass, NodeView node, Column column, double y);
double layout_property(Pass& pass, NodeView node, Column column, double y);

double layout_quote(Pass& pass, NodeView node, Column column, double y);
double layout_note(Pass& pass, NodeView node, Column column, double y);
double layout_rule(Pass& pass, NodeView node, Column column, double y);
double layout_code_block(Pass& pass, NodeView node, Column column, double y, Neighbours neighbours);

double layout_stretch(Pass& pass, NodeView node, Column column, double y);
double layout_prose(Pass& pass, NodeView node, Column column, double y);

double layout_table(Pass& pass, NodeView node, Column column, double y);
double layout_stray_row(Pass& pass, NodeView node, Column column, double y);
double layout_cell(Pass& pass, NodeView node, Column column, double y);

double layout_thread(Pass& pass, NodeView node, Column column, double y);
double layout_message(Pass& pass, NodeView node, Column column, double y);
double layout_footnote(Pass& pass, NodeView node, Column column, double y);

double layout_include(Pass& pass, NodeView node, Column column, double y);

/// The width of the bar beside a quotation, note, transclusion or message.
inline constexpr double kBarWidth = 3;

/// The indent that stands in for one that leaves too little room.
inline constexpr double kNarrowIndent = 8;

/// How wide the blocks nested in an item or a section stay at the least, so that blocks nested deeper than
/// the column is wide still show their text.
double least_nested_width(const Pass& pass);

}  // namespace quorvel::flow

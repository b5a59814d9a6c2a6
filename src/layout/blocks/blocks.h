#pragma once

#include "layout/engine/block_dispatch.h"

// One function for each kind of block, in the order of the files that hold them.

namespace quorvel::flow {

float layout_aside(Pass& pass, const Node& node, Column column, float y);

float layout_collection(Pass& pass, const Node& node, Column column, float y);

float layout_columns(Pass& pass, const Node& node, Column column, float y);

float layout_root(Pass& pass, const Node& node, Column column, float y);
float layout_numbered_heading(Pass& pass, const Node& node, Column column, float y, Neighbours neighbours);
float layout_heading(Pass& pass, const Node& node, Column column, float y, Neighbours neighbours);
float layout_section(Pass& pass, const Node& node, Column column, float y);

float layout_image(Pass& pass, const Node& node, Column column, float y);
float layout_figure(Pass& pass, const Node& node, Column column, float y);
float layout_caption(Pass& pass, const Node& node, Column column, float y);
float layout_page(Pass& pass, const Node& node, Column column, float y);

float layout_list(Pass& pass, const Node& node, Column column, float y);
float layout_list_item(Pass& pass, const Node& node, Column column, float y);
float layout_entry_list(Pass& pass, const Node& node, Column column, float y);
float layout_definition(Pass& pass, const Node& node, Column column, float y);
float layout_reference(Pass& pass, const Node& node, Column column, float y);

float layout_metadata(Pass& pass, const Node& node, Column column, float y);
float layout_property(Pass& pass, const Node& node, Column column, float y);

float layout_quote(Pass& pass, const Node& node, Column column, float y);
float layout_note(Pass& pass, const Node& node, Column column, float y);
float layout_rule(Pass& pass, const Node& node, Column column, float y);
float layout_code_block(Pass& pass, const Node& node, Column column, float y, Neighbours neighbours);

float layout_stretch(Pass& pass, const Node& node, Column column, float y);
float layout_prose(Pass& pass, const Node& node, Column column, float y);

float layout_table(Pass& pass, const Node& node, Column column, float y);
float layout_stray_row(Pass& pass, const Node& node, Column column, float y);
float layout_cell(Pass& pass, const Node& node, Column column, float y);

float layout_thread(Pass& pass, const Node& node, Column column, float y);
float layout_message(Pass& pass, const Node& node, Column column, float y);
float layout_footnote(Pass& pass, const Node& node, Column column, float y);

float layout_include(Pass& pass, const Node& node, Column column, float y);

/// The width of the bar beside a quotation, note, transclusion or message.
inline constexpr float kBarWidth = 3;

/// The indent that stands in for one that leaves too little room.
inline constexpr float kNarrowIndent = 8;

}  // namespace quorvel::flow

#pragma once

#include <optional>
#include <span>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// Whether a block of a flow is a picture that may share a row with the pictures beside it.
bool joins_picture_row(const Document& doc, NodeId id);

/// Sets neighbouring pictures side by side. The first of a row lays all of it out, and the others then add
/// nothing. Answers nothing for a block that is in no row, or is an image with a row to itself.
std::optional<double> layout_figure_row(Pass& pass, const NodeView& block, Column column, double y);

/// Takes in what changed since the last layout in the rows of pictures that the view keeps for a flow, before
/// any of its blocks is stepped over: the rows that an edit or a picture's new size moved forget the hints
/// of their blocks, which were measured in them.
void bring_picture_rows_up_to_date(Pass& pass, std::span<const NodeId> ids, Column column);

}  // namespace quorvel::flow

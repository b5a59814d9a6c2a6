#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// The siblings that have a say in a block's spacing.
struct Neighbours {
    bool metadata_follows = false;  ///< It sits close under a heading.
    bool code_before = false;       ///< In a document of plain lines, code blocks join up.
    bool code_after = false;

    bool operator==(const Neighbours&) const = default;
};

/// How the blocks beside the block of a flow numbered `index` lay it out.
Neighbours neighbours_of(const Document& doc, std::span<const NodeId> ids, std::size_t index);

/// The same in a few bits.
std::uint8_t as_bits(Neighbours neighbours);

/// Lays out one node of any kind under its style variant.
double layout_node(Pass& pass, NodeId id, Column column, double y, Neighbours neighbours = {});

/// Lays out the block of a flow numbered `index` from `y`, below the floats if it needs the whole column, or
/// steps over it on its hint where `hinted` and it is out of sight; answers where the next begins.
double lay_out_in_flow(Pass& pass, std::span<const NodeId> ids, std::size_t index, Column column, double y,
                       bool hinted = false);

/// Lays out the blocks of a flow numbered from `begin` to `end` from `y`, one below the other, each on its
/// hint where the layout keeps hints; answers where the next begins.
double lay_out_each(Pass& pass, std::span<const NodeId> ids, std::size_t begin, std::size_t end,
                    Column column, double y);

/// Lays out blocks one below the other, clearing floats for those that need the whole column and stepping
/// over those out of sight.
double layout_children_sequential(Pass& pass, std::span<const NodeId> ids, Column column, double y);

/// Where a block that its parent placed itself lies down the page.
struct PlacedBlock {
    double parent_top = 0;      ///< Where the parent began.
    double top = 0;             ///< Where the block began, its spacing included.
    double bottom = 0;          ///< Where the block after it may begin.
    std::size_t first_box = 0;  ///< The number of boxes that the layout held before the block's own.
};

/// Notes a block that its parent placed itself rather than in a flow of blocks: it is measured with its
/// parent as a block of a flow is, so that what lies inside the parent, where a layout steps over it, is
/// placed where the layout put it.
void note_placed_block(Pass& pass, NodeId id, Column column, PlacedBlock place);

/// Notes blocks that their parent does not show, as a stretch the form that is folded away, so that what
/// lies inside the parent, where a layout steps over it, is not placed in them.
void note_hidden_blocks(Pass& pass, std::span<const NodeId> ids);

/// Lays out blocks one below the other and nothing more.
double layout_each(Pass& pass, std::span<const NodeId> ids, Column column, double y);

}  // namespace quorvel::flow

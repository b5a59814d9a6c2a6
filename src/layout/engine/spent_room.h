#pragma once

#include "layout/layout_result.h"

namespace quorvel {

/// Empties a layout whose parts no longer fit together, keeping the room of its glyphs, links, line starts
/// and their index, and the band it was made for, so that the engine that it is recycled to writes the
/// next layout into that room.
void empty_keeping_room(LayoutResult& layout);

/// Moves what `layout` has written of its glyphs, links, line starts and their index into the room of
/// those of `earlier`, where that room holds it, and frees the room it wrote them in; where it has written
/// none of one yet, it takes the room of `earlier`'s, where that is large, and frees its own. `earlier` is
/// left without them.
void write_in_room_of(LayoutResult& layout, LayoutResult& earlier);

/// Frees all that `layout` holds but its boxes, the room that `empty_keeping_room` keeps and the band it was
/// made for: of a layout whose rows a table is about to take over, only the boxes are read again, and what
/// else it drew, as the rules, handles and header fills of a table of thousands of columns, would be held
/// beside the new layout's own until the rows are taken.
void keep_only_boxes_and_room(LayoutResult& layout);

}  // namespace quorvel

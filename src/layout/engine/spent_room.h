#pragma once

#include "layout/layout_result.h"

namespace quorvel {

/// Empties a layout whose parts no longer fit together, keeping the room of its glyphs, links, line starts
/// and their index, and the band it was made for, so that the engine that it is recycled to writes the
/// next layout into that room.
void empty_keeping_room(LayoutResult& layout);

}  // namespace quorvel

#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "layout/paginator.h"

// What the cut of the pages after an edit asks of the stacking of a column's glyphs into its pages.

namespace quorvel {

/// Writes the first glyph of each of the pages [from_page, end_page) into `bands`, from `pieces`, every piece
/// of a column that holds no glyph of its own whose glyphs may stand on them, in their order; the page before
/// `from_page` holds its first glyph already.
void first_glyphs_of_pages(std::span<const PieceLines* const> pieces, const PageSpec& spec,
                           const PageMap& map, std::vector<PageBand>& bands, std::size_t from_page,
                           std::size_t end_page);

}  // namespace quorvel

#pragma once

#include <vector>

#include "layout/paginator.h"

// The first half of `paginate`.

namespace quorvel {

/// Where the pages begin and end: between lines if possible, and never right after a heading.
std::vector<PageBand> choose_page_breaks(const LayoutResult& layout, const PageSpec& spec);

/// The height of a picture once a block picture that is too tall for a page has been shrunk.
double fitted_height(const PositionedImage& image, const PageSpec& spec);

/// The extent that pagination reckons with for a font role.
GlyphExtent paging_extent(const PageSpec& spec, FontRole role);

}  // namespace quorvel

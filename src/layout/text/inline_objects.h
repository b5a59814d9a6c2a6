#pragma once

#include <memory>
#include <optional>

#include "layout/engine/caches.h"
#include "layout/engine/pictures.h"

namespace quorvel::flow {

/// What an inline picture is fitted to.
struct InlineImageRoom {
    double scale = 1;
    double fallback = 0;  ///< The side of the square that stands for a picture of which nothing is known.
    double max_width = 0;
};

/// The size of an inline picture, from the size that its span asks for (0 for a side left open) and its own.
Size inline_image_box(Size asked, std::optional<Size> own, InlineImageRoom room);

/// The size of an image run. A remote picture is never decoded for it.
Size inline_image_size(Pass& pass, const InlineSpan& span, double max_width);

/// The same of a local picture whose file the image cache has answered for, found with one look-up and
/// asking for nothing; nothing for any other, which only `inline_image_size` measures.
std::optional<Size> answered_inline_image_size(Pass& pass, const InlineSpan& span, double max_width);

/// Has the image cache read at once the headers of the local pictures among the runs from `first` on, a
/// couple of thousand runs, where the picture of run `first` has not been read: a paragraph of many pictures
/// that nothing has read yet, as one just opened, then starts one read for those runs rather than one for
/// each, and waits for a thread apart once for each thousand pictures or so. Answers the run up to which
/// they were looked for.
std::size_t read_picture_headers_ahead(Pass& pass, InlineSpansView spans, std::size_t first);

/// The formula of a math run; without a box when it does not parse, when a bound held, which its notice
/// then tells, or when there is no math font.
SetFormula set_formula(Pass& pass, const InlineSpan& span);

/// The size of the formula of a math run, without keeping its box beyond a few thousand; nothing where
/// `set_formula` gives no box.
std::optional<FormulaSize> formula_size(Pass& pass, const InlineSpan& span);

}  // namespace quorvel::flow

#pragma once

#include <memory>
#include <optional>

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

/// The formula of a math run; null when it does not parse or there is no math font.
std::shared_ptr<const MathBox> math_box(Pass& pass, const InlineSpan& span);

}  // namespace quorvel::flow

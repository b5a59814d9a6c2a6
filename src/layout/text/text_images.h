#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// The address of a picture, written out in a text.
struct TextImageUrl {
    std::string url;
    std::uint32_t span = 0;
    bool from_link = false;  ///< It is the target of a link whose text is an address.
};

/// The pictures that the runs name but do not show, each once.
std::vector<TextImageUrl> text_image_urls(InlineSpansView spans);

/// Shows those pictures in rows.
double layout_text_images(Pass& pass, const Paragraph& paragraph, Column column, double y);

}  // namespace quorvel::flow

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

/// Whether a paragraph's running text is known to hold no "://", and so no written address.
enum class BareMarks { MayHold, None };

/// Whether the search for the pictures that a paragraph's runs name reads a run: a link whose text is a web
/// address, running text that may hold one, or a picture, which it then need not show again. Running text
/// is searched for an address's mark unless `marks` tells that the paragraph's holds none.
bool reads_for_written_addresses(const InlineSpan& span, BareMarks marks = BareMarks::MayHold);

/// The runs of `spans` that the search reads, rising.
std::vector<std::uint32_t> runs_read_for_written_addresses(InlineSpansView spans);

/// The pictures that the runs name but do not show, each once; reading only the runs `read`, where they are
/// known, as `runs_read_for_written_addresses` tells them.
std::vector<TextImageUrl> text_image_urls(InlineSpansView spans,
                                          const std::vector<std::uint32_t>* read = nullptr);

/// Shows those pictures in rows; a long text read whole for them counts in the layout's work.
double layout_text_images(Pass& pass, const Paragraph& paragraph, Column column, double y,
                          const std::vector<std::uint32_t>* read = nullptr);

}  // namespace quorvel::flow

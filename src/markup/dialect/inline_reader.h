#pragma once

#include <string_view>
#include <vector>

#include "document/node.h"

namespace quorvel {

/// Appends the runs of a block's inline text. What forms no construct is plain text.
void parse_inlines(std::string_view text, std::vector<InlineSpan>& spans);

}  // namespace quorvel

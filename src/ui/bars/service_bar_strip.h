#pragma once

#include <array>

#include "foundation/string_map.h"
#include "ui/core/frame.h"

namespace quorvel::chrome {

struct ServiceBars {
    using SearchText = std::array<char, 512>;

    StringMap<SearchText> search_text;  ///< By service key, so that all views of a service share it.
};

/// The name, links and search field above each page of a service. All choose `UiCommand::GoToAddress`.
void draw_service_bars(Frame& frame, ServiceBars& bars);

}  // namespace quorvel::chrome

#pragma once

#include <cstdint>
#include <string>

#include "ui/core/frame.h"
#include "ui/core/text_field.h"

namespace quorvel {
struct UiFindState;
}

namespace quorvel::chrome {

struct FindBar {
    /// A field that mirrors one of the application's texts.
    struct Mirror {
        TextField field{1024};
        std::string seen;  ///< The application's text when it was last copied.
    };

    Mirror find;
    Mirror replacement;
    std::uint64_t seen_serial = 0;
};

/// "Not found", "3 matches" or "7 of 1000+".
std::string find_status_text(const UiFindState& state);

/// Every command it chooses carries the text to find, a line feed and the replacement.
void draw_find_bar(Frame& frame, FindBar& bar);

}  // namespace quorvel::chrome

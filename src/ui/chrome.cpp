#include "ui/chrome.h"

#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {

void draw_chrome(Frame& frame, Chrome& chrome)
{
    if (frame.state.chrome_hidden)
        chrome.tool_bar.address.suggestions.close();
}

}  // namespace quorvel::chrome

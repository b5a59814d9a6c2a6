#include "ui/chrome.h"

#include "ui/bars/edit_bar.h"
#include "ui/bars/sheet_bar.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {

void draw_chrome(Frame& frame, Chrome& chrome)
{
    if (!frame.state.chrome_hidden) {
        draw_tool_bar(frame, chrome.tool_bar, chrome.languages);
        draw_tab_strip(frame, chrome.tab_strip);
    }

    draw_find_bar(frame, chrome.find_bar);
    draw_edit_bars(frame);
    draw_service_bars(frame, chrome.service_bars);
    draw_sheet_bars(frame);

    draw_url_suggestions(frame, chrome.tool_bar.address);
}

}  // namespace quorvel::chrome

#include "ui/chrome.h"

#include "ui/bars/edit_bar.h"
#include "ui/bars/sheet_bar.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_bar.h"

namespace quorvel::chrome {
namespace {

/// A key that asks for the address or the search field must find it, hidden bars or not: what is typed
/// next would otherwise go nowhere.
bool field_in_use(const ToolBar& bar)
{
    return bar.address.focus_request || bar.address.field.editing() || bar.search.editing();
}

}  // namespace

void draw_chrome(Frame& frame, Chrome& chrome)
{
    frame.bookmark_tree = &chrome.bookmark_menus;
    if (!frame.state.chrome_hidden) {
        menu_bar(frame, chrome.requested_menu);
        draw_tool_bar(frame, chrome.tool_bar, chrome.languages);
        draw_tab_strip(frame, chrome.tab_strip);
    } else if (field_in_use(chrome.tool_bar)) {
        draw_tool_bar(frame, chrome.tool_bar, chrome.languages);
    }
    context_menus(frame, chrome.menu_requests, chrome.context_menus);

    draw_find_bar(frame, chrome.find_bar);
    draw_edit_bars(frame);
    draw_service_bars(frame, chrome.service_bars);
    draw_sheet_bars(frame);

    draw_panels(frame, chrome.panels, chrome.languages);
    draw_url_suggestions(frame, chrome.tool_bar.address);
    screen_keyboard(frame, chrome.keyboard);
}

}  // namespace quorvel::chrome

#pragma once

#include "ui/bars/address_bar.h"
#include "ui/core/frame.h"
#include "ui/core/settings_fields.h"
#include "ui/core/text_field.h"

namespace quorvel::chrome {

struct ToolBar {
    AddressBar address;
    TextField search{512};
};

/// The buttons, and below them the address bar and the search field. Adds its height to `top_height`.
void draw_tool_bar(Frame& frame, ToolBar& bar, LanguagesField& languages);

}  // namespace quorvel::chrome

#pragma once

#include <string>

#include "app/windows/window_picture.h"
#include "document/document.h"
#include "layout/layout_result.h"

namespace quorvel::app {

/// The text of the hover help window.
struct HoverHelp {
    std::string key;  ///< With `text`, the element that it explains.
    std::string text;
    Document doc;
    LayoutResult layout;
    bool relayout = false;
    int laid_w = 0;
};

struct HelpState {
    Document help_doc;
    LayoutResult help_layout;
    bool help_layout_stale = false;
    bool help_loaded = false;
    HoverHelp hover_help;
    WindowPicture context_picture;
};

}  // namespace quorvel::app

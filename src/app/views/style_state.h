#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/view_settings.h"
#include "style/doc_style.h"
#include "style/style_pins.h"
#include "style/style_sheet_lookup.h"
#include "style/user_styles.h"
#include "typeset/fonts/font_set.h"

namespace quorvel::app {

struct ZoomSizes {
    int body_px = 0;
    int heading_px = 0;

    auto operator<=>(const ZoomSizes&) const = default;
};

struct FontsState {
    int body_px = 17;
    int heading_px = 26;
    int default_body_px = 17;  ///< What counts as 100 %.
    std::string font_path;     ///< From the command line.
    std::string font_env_path;
    FontSet fonts;
    /// For the views that are zoomed away from those sizes.
    std::map<ZoomSizes, std::unique_ptr<FontSet>> zoomed_fonts;
    std::map<std::string, int> site_zooms;

    float display_scale = 1;
    float ui_scale = 1;  ///< The display's scale times that of the view settings.
    bool ui_scale_pending =
        false;  ///< The view settings hold a new scale, which waits for the end of the frame.
    Font ui_font;
    Font ui_bold_font;
    Font ui_tiny_font;
    Font ui_small_font;
    Font ui_small_bold_font;
};

struct StyleState {
    ViewSettings view_settings;
    DocStyle style = default_style();            ///< The engine and the renderer read it in place.
    std::optional<DocStyle> saved_style;         ///< To go back to, while another is shown on trial.
    std::optional<StyleChoice> previewed_style;  ///< What the hovered menu item would choose.
    std::optional<StyleChoice>
        failed_style;  ///< Pinned but unreadable, and so not read again in every frame.
    std::vector<StyleEntry> styles;
    StylePins style_pins;
};

}  // namespace quorvel::app

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "style/font_overrides.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

/// The source of the one sheet that is being edited.
struct StyleEditor {
    std::string target;  ///< The name of that sheet; empty for the applied one.
    std::string loaded;  ///< The name of the sheet in `source`; empty to have it read again.
    FieldText<kMaxEditedStyleBytes + 1> source;
    bool whole = false;  ///< `source` holds all of the file, so that saving it loses nothing.
    bool dirty = false;
    bool confirming_delete = false;
    bool fonts_did_not_fit = false;

    /// Turns to another sheet, unless there are edits to lose.
    void retarget(std::string_view name);

    /// Drops the edits, and has the file read again.
    void discard();
};

struct StyleManager {
    StyleEditor editor;
    std::uint64_t seen_save_count = 0;
    FieldText<81> new_name;
    FieldText<128> body_font;
    FieldText<128> heading_font;
    FieldText<128> code_font;
    FieldText<128> font_filter;
    FieldText<256> pin_key;
};

/// The panel in which the person's own sheets are made, edited and assigned to sites.
void style_manager(Frame& frame, StyleManager& manager);

/// Lets go of the edited sheet while no style panel is open. Unsaved edits wait for the next opening.
void rest_style_manager(StyleManager& manager);

}  // namespace quorvel::chrome

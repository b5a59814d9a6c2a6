#pragma once

#include <string>
#include <string_view>

#include "ui/core/frame.h"

namespace quorvel {
struct StyleEntry;
}

namespace quorvel::chrome {

struct StyleEditor;

/// The panel that applies a sheet, and the colours or fonts of others over it. The editor follows the sheet.
void style_sheets_panel(Frame& frame, StyleEditor& editor);

/// Null when no sheet has that name.
const StyleEntry* find_sheet(const UiState& state, std::string_view name);

/// What a person is shown as its name.
std::string_view sheet_title(const StyleEntry& sheet);

/// Its title, with a dot before it if it is the `current` one.
std::string sheet_row_text(const StyleEntry& sheet, bool current);

/// Tells the name of the sheet in the row that was just drawn.
void sheet_tooltip(const StyleEntry& sheet, bool current);

}  // namespace quorvel::chrome

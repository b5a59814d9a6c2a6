#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

using NoteText = FieldText<16384>;

/// The note of the selected annotation, which is saved a moment after the typing stops.
struct NoteEditor {
    NoteText text;
    std::string id;                  ///< Of the annotation that `text` belongs to.
    std::string stored;              ///< Its note as the application last showed it.
    std::optional<double> typed_at;  ///< The time of the last edit that has not been sent for saving.
};

struct AnnotationsPanel {
    NoteText new_note;
    std::uint64_t seen_attach_count = 0;
    NoteEditor editor;
};

/// The panel of the page's annotation layers, highlights and notes.
void annotations_panel(Frame& frame, AnnotationsPanel& panel);

/// Saves what was typed into the note and is still waiting, if the frame has no command yet.
void save_pending_note(Frame& frame, NoteEditor& editor);

}  // namespace quorvel::chrome

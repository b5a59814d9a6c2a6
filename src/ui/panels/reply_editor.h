#pragma once

#include <cstdint>

#include "ui/core/text_field.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct ReplyEditor {
    FieldText<16384> text;
    ByteRange selection;
    std::uint64_t seen_serial = 0;
    std::uint64_t seen_clear_serial = 0;
    bool focus_wanted = false;
    bool selection_set = false;  ///< The field is yet to take `selection` over.
};

/// The panel in which a message is answered.
void reply_editor(Frame& frame, ReplyEditor& editor);

}  // namespace quorvel::chrome

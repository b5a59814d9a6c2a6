#pragma once

#include "ui/core/frame.h"
#include "ui/core/settings_fields.h"

namespace quorvel::chrome {

/// The dialog of the settings that hold for the whole program.
void preferences_dialog(Frame& frame, LanguagesField& languages);

}  // namespace quorvel::chrome

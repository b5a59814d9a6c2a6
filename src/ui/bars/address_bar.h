#pragma once

#include <string>

#include "ui/bars/url_suggestions.h"
#include "ui/core/frame.h"
#include "ui/core/settings_fields.h"
#include "ui/core/text_field.h"

struct ImRect;

namespace quorvel::chrome {

struct AddressBar {
    TextField field{2048};
    std::string
        synced;  ///< The address last put into the field or sent from it, even if it is too long for it.
    bool focus_request = false;
    bool menu_open = false;
    bool menu_interrupted_editing = false;
    SuggestionList suggestions;
};

/// The field with the site's icon before it, and the indicators and the go button after it.
void draw_address_bar(Frame& frame, AddressBar& bar, LanguagesField& languages, ImRect box);

/// The list under the field. Call it late in the frame, as it covers the rest of the chrome.
void draw_url_suggestions(Frame& frame, AddressBar& bar);

}  // namespace quorvel::chrome

#pragma once

#include <array>

#include "services/search/catalog_credentials.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct CredentialField {
    FieldText<512> value;
    bool shown = false;  ///< In clear.
    bool saved = false;  ///< The file has a value for this key.
};

struct CredentialsDialog {
    std::array<CredentialField, kCatalogKeyCount> fields;
    bool loaded = false;
    bool file_changed = false;  ///< The last frame asked for it to be written.
};

/// The dialog of the keys to outside services. It holds them only while it is open.
void credentials_dialog(Frame& frame, CredentialsDialog& dialog);

}  // namespace quorvel::chrome

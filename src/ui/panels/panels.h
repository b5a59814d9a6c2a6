#pragma once

#include "ui/panels/bookmarks_panel.h"
#include "ui/panels/credentials_dialog.h"
#include "ui/panels/reply_editor.h"

namespace quorvel::chrome {

struct LanguagesField;

/// What the panels and dialogs keep from frame to frame, also while they are closed.
struct Panels {
    ReplyEditor reply;
    CredentialsDialog credentials;
    BookmarksPanel bookmarks;
};

/// Draws the dialogs that are open, and the panels that are open and not hidden.
void draw_panels(Frame& frame, Panels& panels, LanguagesField& languages);

}  // namespace quorvel::chrome

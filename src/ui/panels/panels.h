#pragma once

#include "ui/panels/annotations_panel.h"
#include "ui/panels/bookmarks_panel.h"
#include "ui/panels/credentials_dialog.h"
#include "ui/panels/directory_explorers.h"
#include "ui/panels/identities_panel.h"
#include "ui/panels/nostr_explorer.h"
#include "ui/panels/reply_editor.h"
#include "ui/panels/style_manager.h"
#include "ui/panels/subscriptions_panel.h"

namespace quorvel::chrome {

struct LanguagesField;

/// What the panels and dialogs keep from frame to frame, also while they are closed.
struct Panels {
    ReplyEditor reply;
    CredentialsDialog credentials;
    StyleManager style_manager;
    BookmarksPanel bookmarks;
    SubscriptionsPanel subscriptions;
    AnnotationsPanel annotations;
    NostrExplorer nostr;
    LemmyExplorer lemmy;
    MatrixExplorer matrix;
    IdentitiesPanel identities;
};

/// Draws the dialogs that are open, and the panels that are open and not hidden.
void draw_panels(Frame& frame, Panels& panels, LanguagesField& languages);

}  // namespace quorvel::chrome

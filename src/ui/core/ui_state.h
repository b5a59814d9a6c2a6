#pragma once

#include "ui/core/state/bars_state.h"
#include "ui/core/state/explorers_state.h"
#include "ui/core/state/identity_state.h"
#include "ui/core/state/menus_state.h"
#include "ui/core/state/page_state.h"
#include "ui/core/state/panels_state.h"
#include "ui/core/state/window_state.h"

namespace quorvel {

/// Everything the chrome shows in one frame. The application fills a fresh one and the chrome only reads it.
struct UiState : UiPointerState,
                 UiWindowState,
                 UiSettingsState,

                 UiDocumentState,
                 UiAddressState,
                 UiSearchState,

                 UiTabsState,
                 UiViewBarsState,
                 UiFindState,

                 UiPageMenuState,
                 UiRowMenuState,
                 UiPlaybackState,
                 UiMediaMenuState,

                 UiStylesState,
                 UiBookmarksState,
                 UiSubscriptionsState,
                 UiAnnotationsState,
                 UiContextPanelState,
                 UiRelatedSitesState,

                 UiNostrExplorerState,
                 UiLemmyExplorerState,
                 UiMatrixExplorerState,

                 UiCertificatesState,
                 UiIdentitiesState,
                 UiNostrAccountsState,
                 UiReplyState {};

}  // namespace quorvel

#pragma once

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct NostrExplorer {
    FieldText<512> search;
    FieldText<512> group_relay;
};

/// The panel of the Nostr people, events and groups that have been seen.
void nostr_explorer(Frame& frame, NostrExplorer& explorer);

}  // namespace quorvel::chrome

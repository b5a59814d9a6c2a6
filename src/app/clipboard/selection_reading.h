#pragma once

#include <optional>
#include <string>

#include "ui/core/clipboard_offer.h"

struct _XDisplay;

namespace quorvel {

class SelectionServer;

/// Reads another X client's selection in one form, whole or in pieces (INCR), on a window of the
/// program's own that takes in property changes; nothing when the owner refuses it or stops answering.
/// Requests for the program's own selections that come meanwhile go to `server`.
std::optional<chrome::ClipboardForm> read_selection_form(_XDisplay* display, unsigned long window,
                                                         unsigned long selection, const char* form,
                                                         SelectionServer& server);

}  // namespace quorvel

#pragma once

#include "document/caret.h"

namespace quorvel::app {

struct App;

/// Goes to the definition of the name at a caret, by a language server or a tag file, or says why it cannot.
/// True when it got there or has asked a server.
bool go_to_definition(App& app, int view, const Caret& caret);

}  // namespace quorvel::app

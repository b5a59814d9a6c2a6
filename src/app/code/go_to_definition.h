#pragma once

#include <string>

#include "document/caret.h"

namespace quorvel::app {

struct App;

/// Goes to the definition of the name at a caret, by a language server or a tag file, or says why it cannot.
/// True when it got there or has asked a server.
bool go_to_definition(App& app, int view, const Caret& caret);

/// Goes to the definition through the nearest tags file. `hint` is more advice for when there is none.
bool ctags_definition(App& app, int view, const Caret& caret, const std::string& hint);

}  // namespace quorvel::app

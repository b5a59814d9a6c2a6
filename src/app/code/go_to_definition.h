#pragma once

#include <string>

#include "document/caret.h"

namespace quorvel::lsp {
struct Message;
}

namespace quorvel::app {

struct App;
struct LspPending;
struct LspServer;

/// Goes to the definition of the name at a caret, by a language server or a tag file, or says why it cannot.
/// True when it got there or has asked a server.
bool go_to_definition(App& app, int view, const Caret& caret);

/// Asks the language server of the view's file for the definition. False when nothing was sent.
bool lsp_definition(App& app, int view, const Caret& caret);

/// Acts on a server's answer to a definition request, which has been taken out of its pending list.
void on_definition(App& app, LspServer& server, const LspPending& pending, const lsp::Message& answer);

/// Goes to the definition through the nearest tags file. `hint` is more advice for when there is none.
bool ctags_definition(App& app, int view, const Caret& caret, const std::string& hint);

}  // namespace quorvel::app

#pragma once

#include <string>

#include "ui/core/ui_command.h"

// The commands of the identities panel. The Gemini ones change the identity store and then fetch again
// every open page that the change affects, so that it goes out with the identity it now has.

namespace quorvel::app {

struct App;

/// Carries out any command of the identities panel, and ignores others.
void identity_command(App& app, UiCommand command, const std::string& argument);

/// Makes a new identity and answers its fingerprint; empty, with the reason shown, when none was made.
std::string create_identity(App& app, std::string name);

/// Presents an identity on a scope, and fetches the pages in it again.
void use_identity(App& app, const std::string& sha256, const std::string& scope);

/// Fetches every open Gemini page in the scope again.
void reload_scope(App& app, const std::string& scope);

}  // namespace quorvel::app

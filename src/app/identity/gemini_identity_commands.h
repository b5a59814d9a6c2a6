#pragma once

#include <string>

#include "ui/core/ui_command.h"

namespace quorvel::app {

struct App;

/// Carries out any command of the identities panel, and ignores others.
void identity_command(App& app, UiCommand command, const std::string& argument);

}  // namespace quorvel::app

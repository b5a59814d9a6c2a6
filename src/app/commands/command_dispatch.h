#pragma once

#include <string>

#include "ui/core/ui_command.h"

namespace quorvel::app {

struct App;

/// Carries out a command of the chrome, a key or the pointer.
void execute_command(App& app, UiCommand command, const std::string& argument = {});

}  // namespace quorvel::app

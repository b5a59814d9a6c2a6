#pragma once

#include <string_view>

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;

Ticks now_ticks();

/// Shows a message in the status line for four seconds, in place of any earlier one.
void flash_status(App& app, std::string_view text);

}  // namespace quorvel::app

#pragma once

#include <string_view>

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;

/// The program's clock in milliseconds, which its waits, animations and messages are timed by.
Ticks now_ticks();

/// Puts a clock in place of the system's, as a test does that moves time on by itself; null puts the
/// system's back.
using TickSource = Ticks (*)();
void use_tick_source(TickSource source);

/// Shows a message in the status line for four seconds, in place of any earlier one.
void flash_status(App& app, std::string_view text);

}  // namespace quorvel::app

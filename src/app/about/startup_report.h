#pragma once

namespace quorvel::app {

struct App;

/// Describes the build, the machine, the devices and the directories on standard error.
void print_startup_report(App& app);

}  // namespace quorvel::app

#pragma once

#include <string>
#include <vector>

namespace quorvel::app {

/// For each joystick, a line that names it and one that says where its gamepad mapping comes from.
std::vector<std::string> controller_lines();

}  // namespace quorvel::app

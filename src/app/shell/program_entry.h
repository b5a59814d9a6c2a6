#pragma once

#include <span>

namespace quorvel {

/// The whole life of the process, from its arguments (the program's name first) to its exit status.
int run_program(std::span<const char* const> arguments);

}  // namespace quorvel

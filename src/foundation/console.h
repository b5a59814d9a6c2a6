#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include <fmt/core.h>

namespace quorvel {

/// Writes a line for whoever reads the program's output. A full disk or a closed stream costs the line,
/// never the work around it: unlike `fmt::print`, it does not throw.
template <typename... Args>
void console_line(std::FILE* stream, fmt::format_string<Args...> format, Args&&... args)
{
    const std::string line = fmt::format(format, std::forward<Args>(args)...);
    std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace quorvel

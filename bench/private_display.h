#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "e2e/child_process.h"
#include "foundation/text.h"

// An X server of a run's own, and the window manager that a person's desktop has on it.

namespace quorvel::app {

/// The display number that a server prints once it takes clients.
inline std::string await_display(test::ChildProcess& server)
{
    std::string name;
    const bool announced = test::eventually([&] {
        const std::string output = server.output();
        for (const std::string_view line : split_lines(output))
            if (all_digits(line) && output.ends_with('\n'))
                name = concat({":", line});
        return !name.empty() || !server.running();
    });
    if (!announced || name.empty())
        throw std::runtime_error("Xvfb did not start: " + server.output());
    return name;
}

/// Openbox with no key bindings, which would otherwise keep some keys for itself, and every window
/// maximised.
inline constexpr std::string_view kWindowManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
  <applications>
    <application class="*"><maximized>yes</maximized></application>
  </applications>
</openbox_config>
)";

}  // namespace quorvel::app

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace quorvel::test {

using WindowId = unsigned long;

/// An X server of the test's own, for which the test is also the window manager. Whatever cannot be done
/// throws, and so fails the test.
class VirtualScreen {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    /// Starts the server with `options` beside the test's own, such as a smaller limit on requests.
    explicit VirtualScreen(std::vector<std::string> options = {});
    ~VirtualScreen();

    const std::string& display_name() const { return display_name_; }

    /// The `DISPLAY` entry for a client's environment.
    std::string environment_entry() const { return "DISPLAY=" + display_name_; }

    /// Runs xdotool on this screen.
    void xdotool(std::vector<std::string> arguments) const;

    /// The first top-level window that is shown.
    std::optional<WindowId> shown_window() const;

    std::string title(WindowId window) const;

    /// The pixels of the bottom rows of the screen, to tell whether anything changed there.
    std::string bottom_rows(int count) const;

    /// Presses the window's close button.
    void request_close(WindowId window) const;

private:
    struct Connection;

    TempDir logs_;
    ChildProcess server_;
    std::string display_name_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quorvel::test

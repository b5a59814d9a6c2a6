#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/child_process.h"
#include "e2e/virtual_screen.h"
#include "support/temp_dir.h"

namespace quorvel::test {

/// The environment in which the program runs on `screen` with `home` as its home: a window of its own, no
/// sound, no file dialog and no session bus.
std::vector<std::string> program_environment(const VirtualScreen& screen, const TempDir& home);

/// The real program in a real window, on a machine without any file dialog. Input reaches it in the order
/// given, so a test waits only for what it is about to look at; a wait in vain throws.
class RunningProgram : public testing::Test {
protected:
    /// The program's screen takes `screen_options` beside the test's own.
    explicit RunningProgram(std::vector<std::string> screen_options = {}) : screen_(std::move(screen_options))
    {
    }

    /// Starts the program on a new file of `home`, with `options` before it, and gives it the keyboard.
    void open(std::string_view name, std::string_view content, std::vector<std::string> options = {});

    /// Presses key combinations, named as xdotool names them and separated by blanks.
    void press(std::string_view combinations) const;
    void type(std::string_view text) const;
    void click(int x, int y, int button) const;
    void close_window() const { screen_.request_close(window_); }

    /// Waits for the program to print the text, later than all that was waited for before.
    void await_output(std::string_view text);
    void await(std::string_view what, const std::function<bool()>& condition) const;

    /// Asks for an export and answers the prompt with `path`.
    void export_as(const std::string& path);

    /// The document as the program now holds it, exported as markup.
    std::string exported();

    std::string title() const { return screen_.title(window_); }
    const VirtualScreen& screen() const { return screen_; }
    std::string status_line_pixels() const;
    std::optional<int> exit_code() { return program_->wait(); }
    bool running() { return program_->running(); }
    pid_t pid() const { return program_->pid(); }
    /// Sends the signal that asks the program to end.
    void terminate() { program_->terminate(); }

    /// All that the program has printed, to say why it ended as it did.
    std::string output() const { return program_->output(); }

    TempDir home;

private:
    VirtualScreen screen_;
    std::optional<ChildProcess> program_;
    WindowId window_ = 0;
    std::size_t output_seen_ = 0;
    int exports_ = 0;
};

}  // namespace quorvel::test

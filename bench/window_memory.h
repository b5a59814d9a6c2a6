#pragma once

#include <chrono>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/child_process.h"
#include "foundation/files.h"

// How much memory the real program holds once it shows a document in its own window.

namespace quorvel::app {

struct WindowRun {
    std::string program;
    std::string document;
    std::string scratch;  ///< Holds its configuration, state, data and cache, and what it prints.
    std::chrono::seconds settle{4};
};

/// What follows "--program" on a bench's command line: the real program to run.
inline std::optional<std::string> program_argument(std::span<char*> arguments)
{
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (std::string_view(arguments[i]) == "--program")
            return arguments[i + 1];
    return std::nullopt;
}

/// A line of `/proc/PID/status`, such as "VmRSS", in mebibytes; nothing once the process has gone.
inline std::optional<double> status_mebibytes(pid_t pid, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1)) / 1024;
    return std::nullopt;
}

/// Starts the program with the software renderer on the display in `DISPLAY`, as a person's desktop without
/// a graphics card has it, leaves it be, and answers its resident memory in mebibytes; nothing when it could
/// not run.
inline std::optional<double> resident_in_window(const WindowRun& run)
{
    std::vector<std::string> arguments = {run.program, "--new-session", "--geometry", "1024x768"};
    for (const char* kind : {"config", "state", "user-data", "cache"})
        arguments.insert(arguments.end(), {std::string("--") + kind + "-dir", run.scratch + "/" + kind});
    arguments.push_back(run.document);
    test::ChildProcess program({
        .arguments = std::move(arguments),
        .environment = {"DISPLAY=" + environment_value("DISPLAY"), "HOME=" + run.scratch,
                        "SDL_VIDEO_DRIVER=x11", "SDL_RENDER_DRIVER=software",
                        "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIO_DRIVER=dummy"},
        .output_file = run.scratch + ".log",
    });
    std::this_thread::sleep_for(run.settle);
    return program.running() ? status_mebibytes(program.pid(), "VmRSS") : std::nullopt;
}

}  // namespace quorvel::app

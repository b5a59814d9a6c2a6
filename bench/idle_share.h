#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// How much of a core the real program takes while it rests with a document open, in its own window.

namespace quorvel::app {

enum class IdleRenderer {
    Software,        ///< SDL's software renderer, drawing into the window's own pixels.
    ProgramsChoice,  ///< Whatever the program takes when nothing names a renderer.
};

struct IdleRun {
    std::string program;
    std::string document;  ///< Empty for the welcome page, which is only read.
    std::string scratch;   ///< Holds its configuration, state, data and cache.
    IdleRenderer renderer = IdleRenderer::Software;
    std::string ui_scale;  ///< Given on the command line when not empty.
    std::chrono::seconds settle{4};
    std::chrono::seconds measured{10};
};

namespace idle_detail {

/// The user and system time that a process has run, in clock ticks; nothing once it has ended.
inline std::optional<long> cpu_ticks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    // The name, in parentheses, may hold spaces; the fields after it are plain numbers.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // A process that has ended but not been reaped still has its entry, in state Z.
    if (!(fields >> field) || field == "Z")
        return std::nullopt;
    for (int number = 4; number < 14 && fields >> field; ++number) {
    }
    long user = 0;
    long system = 0;
    if (!(fields >> user >> system))
        return std::nullopt;
    return user + system;
}

inline void end_and_reap(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int tries = 0; tries < 50; ++tries) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace idle_detail

/// Starts the program on the display in `DISPLAY` with the renderer asked for, leaves it be, and answers
/// the share of one core that it used over the measured seconds; nothing when it could not be run.
inline std::optional<double> idle_share(const IdleRun& run)
{
    std::vector<std::string> arguments = {run.program, "--new-session", "--geometry", "1024x768"};
    for (const char* kind : {"config", "state", "user-data", "cache"})
        arguments.insert(arguments.end(), {std::string("--") + kind + "-dir", run.scratch + "/" + kind});
    if (!run.ui_scale.empty())
        arguments.insert(arguments.end(), {"--ui-scale", run.ui_scale});
    if (!run.document.empty())
        arguments.push_back(run.document);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The software renderer's frame goes to the display as it is, rather than through a GL that, without a
    // graphics card, is itself emulated on the processor.
    std::vector<std::string> environment = {"SDL_AUDIO_DRIVER=dummy", "SDL_VIDEO_DRIVER=x11"};
    if (run.renderer == IdleRenderer::Software)
        environment.insert(environment.end(),
                           {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, run.program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return std::nullopt;
    std::this_thread::sleep_for(run.settle);
    const std::optional<long> before = idle_detail::cpu_ticks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(run.measured);
    const std::optional<long> after = idle_detail::cpu_ticks(pid);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    idle_detail::end_and_reap(pid);
    if (!before || !after)
        return std::nullopt;
    const double seconds_used =
        static_cast<double>(*after - *before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return seconds_used / elapsed.count();
}

}  // namespace quorvel::app

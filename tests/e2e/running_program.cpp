/*
 * Starts the built program on a virtual screen and works it as a person would, through xdotool's
 * key, type and mouse commands. Nothing else works before open(), which creates the child process
 * and finds the window. The program's output tells a test how far it has come: the waits poll it,
 * or the screen, and throw with all that was printed when the time runs out. An export joins these
 * parts, for keys ask for it, printed lines mark its steps and the file is read back from the home
 * folder.
 */
#include "e2e/running_program.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "foundation/text.h"
#include "support/build_tree.h"

namespace quorvel::test {
namespace {

constexpr int kStatusLineHeight = 20;

/// The sanitizers' options that the test was given, for the program too. The leaks that the X client
/// library leaves behind can be told from the program's own only on full stacks, because SDL unloads the
/// library before the leak check runs.
std::vector<std::string> sanitizer_options()
{
    std::vector<std::string> options;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            options.push_back(fmt::format("{}={}", name, value));
    // Given LSAN_OPTIONS=a=1, the program gets LSAN_OPTIONS=a=1:fast_unwind_on_malloc=0. The
    // setting stands last so that it wins over an earlier value of the same option.
    if (const char* value = std::getenv("LSAN_OPTIONS"))
        options.push_back(fmt::format("LSAN_OPTIONS={}:fast_unwind_on_malloc=0", value));
    return options;
}

}  // namespace

std::vector<std::string> program_environment(const VirtualScreen& screen, const TempDir& home)
{
    std::vector<std::string> environment = {
        screen.environment_entry(), "HOME=" + home.path(),           "LANG=C.UTF-8",
        "SDL_VIDEO_DRIVER=x11",     "SDL_RENDER_DRIVER=software",    "SDL_FRAMEBUFFER_ACCELERATION=0",
        "SDL_AUDIO_DRIVER=dummy",   "SDL_FILE_DIALOG_DRIVER=absent", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    std::ranges::move(sanitizer_options(), std::back_inserter(environment));
    return environment;
}

void RunningProgram::open(std::string_view name, std::string_view content, std::vector<std::string> options)
{
    // As large as the screen, so that the screen's bottom rows are the program's status line.
    const std::string geometry = fmt::format("{}x{}", VirtualScreen::kWidth, VirtualScreen::kHeight);
    std::vector<std::string> arguments = {build_dir() / "quorvel", "--geometry", geometry};
    std::ranges::move(options, std::back_inserter(arguments));
    arguments.push_back(home.write(name, content));
    program_.emplace(Launch{
        .arguments = std::move(arguments),
        .environment = program_environment(screen_, home),
        .output_file = home.path("output.log"),
    });
    // A window may show before its content is drawn, so the title must name the file and the
    // bottom rows must hold a byte other than zero. Until a window shows, the 0 keeps title() from
    // being asked.
    await("a window with the document", [&] {
        window_ = screen_.shown_window().value_or(0);
        return window_ != 0 && contains(title(), name) &&
               !consists_of(status_line_pixels(), [](char byte) { return byte == 0; });
    });
    // Keys go to the window that has the focus, so this returns only once the window has it.
    screen_.xdotool({"windowfocus", "--sync", std::to_string(window_)});
}

void RunningProgram::press(std::string_view combinations) const
{
    std::vector<std::string> arguments = {"key"};
    for (const std::string_view combination : split_words(combinations))
        arguments.emplace_back(combination);
    screen_.xdotool(std::move(arguments));
}

void RunningProgram::type(std::string_view text) const
{
    // The "--" lets a text that begins with a dash be typed instead of being read as an option.
    screen_.xdotool({"type", "--", std::string(text)});
}

void RunningProgram::click(int x, int y, int button) const
{
    screen_.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

void RunningProgram::await_output(std::string_view text)
{
    await(text, [&] {
        // The search begins behind the last match, so one printed line cannot satisfy two waits:
        // "File dialog: " found at 40 moves the next search to 53.
        const std::size_t at = program_->output().find(text, output_seen_);
        if (at != std::string::npos)
            output_seen_ = at + text.size();
        return at != std::string::npos;
    });
}

void RunningProgram::await(std::string_view what, const std::function<bool()>& condition) const
{
    if (!eventually(condition))
        throw std::runtime_error(fmt::format("waited in vain for: {}\n{}", what, program_->output()));
}

void RunningProgram::export_as(const std::string& path)
{
    press("ctrl+shift+s");
    // Typed before the prompt is there, the path would go elsewhere. Nothing here waits for the
    // file itself; exported() does.
    await_output("File dialog: ");
    press("ctrl+u");
    type(path);
    press("Return");
}

std::string RunningProgram::exported()
{
    // A new number for each export keeps an earlier file from being read as the new one.
    const std::string name = fmt::format("export-{}.md", ++exports_);
    export_as("~/" + name);
    await_output("Exported: " + home.path(name));
    return home.read(name);
}

std::string RunningProgram::status_line_pixels() const
{
    return screen_.bottom_rows(kStatusLineHeight);
}

}  // namespace quorvel::test

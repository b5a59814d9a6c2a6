// How the whole program feels on ordinary markup, as one table in units of cmark's parse of the same text.
//
//   app_bench [--program PATH-OF-THE-REAL-PROGRAM]
//
// Every figure but the idle ones comes from the program in this process, on SDL's dummy driver with its
// software renderer. A time is the median of several tries, and its unit the median of cmark's parses
// timed between those tries. The idle figures are those of the real program resting in its own main loop
// in a window, and so need the program and a display in DISPLAY: once with the software renderer, and
// then with the renderer that the program takes when nothing names one, as it does for a person.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files.h"
#include "idle_share.h"
#include "ordinary_markup.h"
#include "support/temp_dir.h"
#include "whole_app.h"
#include "window_memory.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kSmall = 10'000;
constexpr std::size_t kLarge = 10 * kMegabyte;
constexpr int kKeystrokesForMemory = 500;

double median_of(std::vector<double> samples)
{
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

/// cmark frees its tree in many small pieces, which the allocator merges at the next allocation too large
/// for its small lists. One here, between the tries, keeps that from being charged to the program's next.
void settle_allocator()
{
    constexpr std::size_t kBeyondSmallLists = 64 * 1024;
    void* volatile block = std::malloc(kBeyondSmallLists);
    std::free(block);
}

/// cmark's parse of a text, timed between the tries of the program, so that both meet the same load.
/// A short text is parsed several times to a sample, so that the clock can tell.
class Yardstick {
public:
    explicit Yardstick(const std::string& text)
        : text_(text), parses_(std::max<std::size_t>(1, kMegabyte / 10 / text.size()))
    {
    }

    void time_once()
    {
        const auto start = BenchClock::now();
        for (std::size_t parse = 0; parse < parses_; ++parse)
            parse_with_cmark(text_);
        samples_.push_back(milliseconds_since(start) / static_cast<double>(parses_));
        settle_allocator();
    }

    double milliseconds() const { return median_of(samples_); }

private:
    const std::string& text_;
    std::size_t parses_;
    std::vector<double> samples_;
};

/// Runs a measure that answers milliseconds, with the yardstick after each try.
double median_time(int tries, Yardstick& yardstick, const std::function<double()>& measure)
{
    std::vector<double> samples;
    for (int attempt = 0; attempt < tries; ++attempt) {
        samples.push_back(measure());
        yardstick.time_once();
    }
    return median_of(std::move(samples));
}

/// The resident memory of this process, in megabytes.
double resident_megabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) * 1024 / 1e6;
    return 0;
}

/// What a document costs, in units of the yardstick.
struct DocumentFigures {
    double start = 0;
    double keystroke_at_start = 0;
    double keystroke_in_middle = 0;
    double keystroke_at_end = 0;
    double scroll_step = 0;
    double page_down = 0;
    double unit = 0;  ///< In milliseconds.
};

struct Tries {
    int starts = 0;
    int keystrokes = 0;
};

DocumentFigures measure_document(WholeApp& program, const std::string& path, Tries tries, Yardstick yardstick)
{
    DocumentFigures figures;
    figures.start = median_time(tries.starts, yardstick, [&] { return program.open(path); });
    // Frames come between keys, as they do when a person types.
    const auto keystroke = [&] {
        const double taken = program.type("x").to_pixels;
        program.run_frames(2);
        return taken;
    };
    figures.scroll_step =
        median_time(tries.keystrokes, yardstick, [&] { return program.scroll_down().to_pixels; });
    // Each Page Down starts from the top, so that even the shortest document has a page to go down.
    figures.page_down = median_time(tries.keystrokes, yardstick, [&] {
        program.press(SDLK_HOME, SDL_KMOD_CTRL);
        program.run_frames(2);
        return program.page_down().to_pixels;
    });
    program.go_to_middle();
    figures.keystroke_in_middle = median_time(tries.keystrokes, yardstick, keystroke);
    program.press(SDLK_HOME, SDL_KMOD_CTRL);
    const float top = program.pane().scroll_y;
    figures.keystroke_at_start = median_time(tries.keystrokes, yardstick, keystroke);
    program.press(SDLK_END, SDL_KMOD_CTRL);
    if (!(program.pane().scroll_y > top) && program.pane().layout.height > program.pane().view_h)
        throw std::runtime_error("control and End did not reach the end of " + path);
    figures.keystroke_at_end = median_time(tries.keystrokes, yardstick, keystroke);

    const double unit = yardstick.milliseconds();
    for (double* figure :
         {&figures.start, &figures.scroll_step, &figures.page_down, &figures.keystroke_at_start,
          &figures.keystroke_in_middle, &figures.keystroke_at_end})
        *figure /= unit;
    figures.unit = unit;
    return figures;
}

struct MemoryFigures {
    double after_opening = 0;
    double after_keystrokes = 0;
};

MemoryFigures measure_memory(WholeApp& program, const std::string& path)
{
    MemoryFigures figures;
    program.open(path);
    program.run_frames(10);
    figures.after_opening = resident_megabytes();
    for (int key = 0; key < kKeystrokesForMemory; ++key)
        program.type("x");
    program.run_frames(10);
    figures.after_keystrokes = resident_megabytes();
    return figures;
}

/// A figure beside its target, marked when it is above it.
std::string against(double figure, double target)
{
    char cell[64];
    std::snprintf(cell, sizeof cell, "%9.2f%s %8.2f", figure, figure > target ? "*" : " ", target);
    return cell;
}

std::string blank()
{
    return std::string(20, ' ');
}

void print_row(std::string_view name, const std::vector<std::string>& cells)
{
    std::printf("%-34s", std::string(name).c_str());
    for (const std::string& cell : cells)
        std::printf("  %s", cell.c_str());
    std::printf("\n");
}

/// Shares of one core, each absent when it could not be measured.
struct IdleFigures {
    std::optional<double> software_editing;
    std::optional<double> reading;  ///< The welcome page, which shows no caret.
    std::optional<double> editing;
    std::optional<double> editing_scaled;  ///< At --ui-scale 2.
};

struct Figures {
    DocumentFigures megabyte;
    DocumentFigures small;
    DocumentFigures large;
    MemoryFigures memory;
    IdleFigures idle;
    std::optional<double> window_megabyte;  ///< Resident memory of the program in a window, in MiB.
    std::optional<double> window_small;
};

/// Key to pixels and Page Down are also set beside what the quickest other programs took on this machine's
/// kind, in milliseconds, which do not carry to other machines as the units do.
void print_milliseconds(const Figures& figures)
{
    constexpr double kQuickestKey = 1.2;
    constexpr double kQuickestPageDown = 1.1;
    const auto milliseconds = [&](std::string_view name, double DocumentFigures::*figure, double target) {
        const auto in_ms = [&](const DocumentFigures& size) {
            return against(size.*figure * size.unit, target);
        };
        print_row(name, {in_ms(figures.megabyte), in_ms(figures.large), in_ms(figures.small)});
    };
    milliseconds("key to pixels in the middle, ms", &DocumentFigures::keystroke_in_middle, kQuickestKey);
    milliseconds("one Page Down, ms", &DocumentFigures::page_down, kQuickestPageDown);
}

void print_table(const Figures& figures)
{
    std::printf("The whole program on ordinary markup, with SDL's software renderer.\n"
                "1 unit is cmark's parse of the same text, timed between the tries: %.2f ms for 1 MB, %.3f "
                "ms for 10 KB.\n"
                "The 10 MB figures are in units of 1 MB, which took %.2f ms between their tries.\n"
                "A * marks a figure above its target.\n\n",
                figures.megabyte.unit, figures.small.unit, figures.large.unit);
    print_row("", {"     1 MB   at most", "    10 MB   at most", "    10 KB   at most"});
    const auto times = [&](std::string_view name, double DocumentFigures::*figure, double target,
                           bool small_too) {
        print_row(name,
                  {against(figures.megabyte.*figure, target), against(figures.large.*figure, 12 * target),
                   small_too ? against(figures.small.*figure, 3 * target) : blank()});
    };
    times("start to first frame with text", &DocumentFigures::start, 20, false);
    times("key to pixels at the start", &DocumentFigures::keystroke_at_start, 0.5, true);
    times("key to pixels in the middle", &DocumentFigures::keystroke_in_middle, 0.5, true);
    times("key to pixels at the end", &DocumentFigures::keystroke_at_end, 0.5, true);
    times("one scroll step", &DocumentFigures::scroll_step, 0.3, false);
    times("one Page Down", &DocumentFigures::page_down, 0.5, true);
    print_milliseconds(figures);
    const auto measured = [](const std::optional<double>& figure, double target) {
        return figure ? against(*figure, target) : std::string("not measured");
    };
    print_row("resident memory after opening, MB", {against(figures.memory.after_opening, 80)});
    print_row("  the program in a window, MiB",
              {measured(figures.window_megabyte, 42), blank(), measured(figures.window_small, 42)});
    print_row("  more after 500 keystrokes, MB",
              {against(figures.memory.after_keystrokes - figures.memory.after_opening, 10)});
    const auto idle = [](std::string_view name, const std::optional<double>& share) {
        print_row(name, {share ? against(100 * *share, 1) : "not measured: no program or no display"});
    };
    idle("idle editing, % of one core", figures.idle.software_editing);
    print_row("with the renderer taken by default:", {});
    idle("  idle reading the welcome page", figures.idle.reading);
    idle("  idle editing", figures.idle.editing);
    idle("  idle editing at --ui-scale 2", figures.idle.editing_scaled);
}

IdleFigures measure_idle(const std::string& program, const std::string& document,
                         const test::TempDir& scratch)
{
    const auto by_default = [&](const std::string& opened, const std::string& ui_scale, const char* name) {
        return idle_share({.program = program,
                           .document = opened,
                           .scratch = scratch.path(name),
                           .renderer = IdleRenderer::ProgramsChoice,
                           .ui_scale = ui_scale});
    };
    return {.software_editing =
                idle_share({.program = program, .document = document, .scratch = scratch.path("idle")}),
            .reading = by_default({}, {}, "idle-reading"),
            .editing = by_default(document, {}, "idle-editing"),
            .editing_scaled = by_default(document, "2", "idle-editing-scaled")};
}

Figures measure(std::span<char*> arguments)
{
    const test::TempDir scratch;
    const std::string megabyte = ordinary_markup(kMegabyte);
    const std::string small = ordinary_markup(kSmall);
    const std::string megabyte_path = scratch.write("documents/megabyte.md", megabyte);
    const std::string small_path = scratch.write("documents/small.md", small);

    Figures figures;
    {
        WholeApp program;
        // Before anything else, so that no earlier document's freed memory counts.
        figures.memory = measure_memory(program, megabyte_path);
        figures.megabyte =
            measure_document(program, megabyte_path, {.starts = 5, .keystrokes = 31}, Yardstick(megabyte));
        figures.small =
            measure_document(program, small_path, {.starts = 5, .keystrokes = 31}, Yardstick(small));
        figures.large =
            measure_document(program, scratch.write("documents/large.md", ordinary_markup(kLarge)),
                             {.starts = 3, .keystrokes = 11}, Yardstick(megabyte));
    }
    const std::string display = environment_value("DISPLAY");
    if (const std::optional<std::string> real_program = program_argument(arguments);
        real_program && !display.empty()) {
        figures.idle = measure_idle(*real_program, megabyte_path, scratch);
        figures.window_megabyte = resident_in_window(
            {.program = *real_program, .document = megabyte_path, .scratch = scratch.path("megabyte")});
        figures.window_small = resident_in_window(
            {.program = *real_program, .document = small_path, .scratch = scratch.path("small")});
    }
    return figures;
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    return quorvel::app::measure_then_print(
        "app_bench",
        [&] {
            return quorvel::app::measure({argv, static_cast<std::size_t>(argc)});
        },
        quorvel::app::print_table);
}

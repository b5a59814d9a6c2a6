// One Page Down from the top of ordinary markup to its pixels, again and again, as `app_bench` times it
// once: the measure to profile, which a profiler counts to the end of the key's frame. Beside it, a frame in
// which nothing changes, timed whole: the floor under every frame.
//
//   app_page_down_bench [--benchmark_filter=...]
//   valgrind --tool=callgrind --toggle-collect='*timed_page_down*' app_page_down_bench ...

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include "ordinary_markup.h"
#include "support/temp_dir.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

/// The program on ordinary markup of `state.range(0)` kilobytes.
class Opened {
public:
    explicit Opened(const benchmark::State& state)
    {
        const auto bytes = static_cast<std::size_t>(state.range(0)) * 1000;
        text = ordinary_markup(bytes);
        program.open(scratch.write("documents/ordinary.md", text));
        // As in `app_bench`, the wheel has left the pointer over the middle of the view.
        program.scroll_down();
        program.run_frames(2);
    }

    std::string text;
    test::TempDir scratch;
    WholeApp program;
};

/// Apart, so that a profiler can be told to look only inside it.
[[gnu::noinline]] double timed_page_down(WholeApp& program)
{
    return program.press_page_down().to_pixels;
}

void page_down(benchmark::State& state)
{
    Opened opened(state);
    // As in `app_bench`, cmark's parse of the text comes between the tries, and leaves the caches as cold.
    const std::string yardstick = ordinary_markup(std::min(opened.text.size(), kMegabyte));
    for (auto _ : state) {
        parse_with_cmark(yardstick);
        opened.program.press(SDLK_HOME, SDL_KMOD_CTRL);
        opened.program.run_frames(2);
        state.SetIterationTime(timed_page_down(opened.program) / 1000);
        opened.program.release_page_down();
    }
}

void quiet_frame(benchmark::State& state)
{
    Opened opened(state);
    for (auto _ : state)
        opened.program.run_frames();
}

BENCHMARK(page_down)->Arg(10)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(quiet_frame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::app

// Types into the middle of a short document of ordinary markup, a frame between keys as a person types,
// and prints the median time from a key to the frame that shows it: the cost that every frame pays, with
// little of the edit or the layout in it. Meant to be run under a profiler.
//
//   app_keystroke_bench [KEYS] [--between]
//
// With --between, cmark parses the document ten times between keys, as `app_bench` does between its tries,
// so that each key meets the caches as the table's figure does.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ordinary_markup.h"
#include "support/temp_dir.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kSmall = 10'000;
constexpr int kDefaultKeys = 2000;
constexpr int kParsesBetween = 10;

struct KeystrokeFigures {
    int keys = 0;
    double median_ms = 0;
    double quickest_ms = 0;
};

KeystrokeFigures measure(int keys, bool between)
{
    const test::TempDir scratch;
    const std::string text = ordinary_markup(kSmall);
    const std::string path = scratch.write("documents/small.md", text);
    WholeApp program;
    program.open(path);
    program.go_to_middle();
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(keys));
    for (int key = 0; key < keys; ++key) {
        samples.push_back(program.type("x"));
        program.run_frames(2);
        for (int parse = 0; between && parse < kParsesBetween; ++parse)
            parse_with_cmark(text);
    }
    std::ranges::sort(samples);
    return {.keys = keys, .median_ms = samples[samples.size() / 2], .quickest_ms = samples.front()};
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    int keys = quorvel::app::kDefaultKeys;
    bool between = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--between")
            between = true;
        else
            keys = std::max(1, std::atoi(argv[i]));
    }
    return quorvel::app::measure_then_print(
        "app_keystroke_bench", [&] { return quorvel::app::measure(keys, between); },
        [](const quorvel::app::KeystrokeFigures& figures) {
            std::printf("key to pixels in the middle of 10 KB, %d keys: median %.3f ms, quickest %.3f ms\n",
                        figures.keys, figures.median_ms, figures.quickest_ms);
        });
}

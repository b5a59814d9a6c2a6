// Runs frames in which nothing changes, with the clock held and no input, on an ordinary page and on the
// page of a search, and prints what each costs: the work that a frame does before it finds that there is
// nothing to draw. Meant to be run under a profiler too, which counts the frames of one page alone:
//
//   app_frame_bench [FRAMES] [--page ordinary|search]
//   valgrind --tool=callgrind --toggle-collect='*unchanged_frames*' app_frame_bench 100 --page search
//
// callgrind's total over the frames asked for is the instructions of that many unchanged frames.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/held_clock.h"
#include "app/navigation/show_document.h"
#include "markup/markup.h"
#include "ordinary_markup.h"
#include "support/temp_dir.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

constexpr int kDefaultFrames = 2000;
constexpr std::size_t kBytes = 10'000;
/// Enough for the chrome and the views to have settled after the page came.
constexpr int kSettlingFrames = 10;

/// One engine of the person's own, as adding one from a page leaves them.
constexpr std::string_view kUserEngines = R"(;; Added from search.example (OpenSearch)
(engine "example"
        (name "Example search")
        (url "https://search.example/?q=%s")
        (site "search.example"))
)";

enum class PageKind {
    Ordinary,  ///< A file of ordinary markup.
    Search,    ///< The answer to a search, as a fetch shows it.
};

struct Options {
    int frames = kDefaultFrames;
    std::optional<PageKind> only;  ///< Both when not given.
};

struct PageFigures {
    PageKind page = PageKind::Ordinary;
    double median_us = 0;
    double quickest_us = 0;
};

const char* page_name(PageKind page)
{
    return page == PageKind::Ordinary ? "an ordinary page" : "the page of a search";
}

/// Apart from the setting up, so that a profiler can be told to look only here.
[[gnu::noinline]] std::vector<double> unchanged_frames(WholeApp& program, int frames)
{
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = BenchClock::now();
        program.run_frames();
        samples.push_back(milliseconds_since(start) * 1000);
    }
    return samples;
}

PageFigures measure(PageKind page, int frames)
{
    const test::TempDir scratch;
    const std::string text = ordinary_markup(kBytes);
    WholeApp program;
    program.dirs.write("data/search.sexp", kUserEngines);
    program.open(scratch.write("documents/small.md", text));
    if (page == PageKind::Search) {
        // A search answered by a page engine is shown under its own address, as a network client has it.
        show_doc_in_pane(program.app(), program.app().focus, parse_markup(text),
                         "search:duckduckgo:cats+dogs");
        program.run_frames();
    }
    const test::HeldClock clock;
    program.run_frames(kSettlingFrames);
    std::vector<double> samples = unchanged_frames(program, frames);
    std::ranges::sort(samples);
    return {.page = page, .median_us = samples[samples.size() / 2], .quickest_us = samples.front()};
}

std::vector<PageFigures> measure_all(Options options)
{
    std::vector<PageFigures> figures;
    for (const PageKind page : {PageKind::Ordinary, PageKind::Search}) {
        if (!options.only || *options.only == page)
            figures.push_back(measure(page, options.frames));
    }
    return figures;
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    using quorvel::app::PageKind;
    quorvel::app::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--page" && i + 1 < argc)
            options.only = std::string_view(argv[++i]) == "search" ? PageKind::Search : PageKind::Ordinary;
        else
            options.frames = std::max(1, std::atoi(argv[i]));
    }
    return quorvel::app::measure_then_print(
        "app_frame_bench", [&] { return quorvel::app::measure_all(options); },
        [&](const std::vector<quorvel::app::PageFigures>& figures) {
            for (const quorvel::app::PageFigures& page : figures)
                std::printf(
                    "a frame that changes nothing on %s, %d frames: median %.1f us, quickest %.1f us\n",
                    quorvel::app::page_name(page.page), options.frames, page.median_us, page.quickest_us);
        });
}

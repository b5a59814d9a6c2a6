// Types into the middle of a short document of ordinary markup, a frame between keys as a person types,
// and prints the median time from a key to the pixels that show it: the cost that every frame pays before
// it sends them, with little of the edit or the layout in it. Meant to be run under a profiler, which counts
// each key's frame whole, with what it does after sending.
//
//   app_keystroke_bench [KEYS] [--between] [--bytes BYTES] [--at-end] [--undo] [--split] [--passage]
//
// With --between, cmark parses the document ten times between keys, as `app_bench` does between its tries,
// so that each key meets the caches as the table's figure does. With --bytes, the document is that long
// rather than 10 KB, to find what a key costs more in a longer one; the longest frame of the pause after
// the typing, while the edits are put aside, is printed too. With --at-end, the keys go at the end of the
// document rather than in its middle. With --undo, every key that the history keeps is then undone, and the
// median and the longest time from an undo to the pixels that show it are printed too: the last undo brings
// back the text as read. With --split, the document is shown in both tiles of a split, the other one at its
// end, below the keys, which each of them has keep the text at its top. With --passage, the page is first
// opened at a passage in its middle named by its text, as a link to it opens it, and the keys go just
// before the passage, in its block, which each of them has the highlight follow.
//
//   valgrind --tool=callgrind --toggle-collect='*timed_key*' app_keystroke_bench 100

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_queries.h"
#include "ordinary_markup.h"
#include "support/temp_dir.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kSmall = 10'000;
constexpr int kDefaultKeys = 2000;
constexpr int kParsesBetween = 10;

/// The pause after typing runs longer than the wait before the edits are put aside.
constexpr auto kPause = std::chrono::milliseconds(3000);

struct KeystrokeFigures {
    std::size_t bytes = 0;
    bool at_end = false;
    bool split = false;
    bool passage = false;
    double passage_ms = 0;  ///< From the address of the passage to the frame that shows it.
    int keys = 0;
    double median_ms = 0;
    double quickest_ms = 0;
    double longest_frame_after_ms = 0;
    double undo_median_ms = 0;
    double undo_longest_ms = 0;
};

struct Options {
    int keys = kDefaultKeys;
    bool between = false;
    std::size_t bytes = kSmall;
    bool pause = false;  ///< Whether to time the pause after the typing too.
    bool at_end = false;
    bool undo = false;
    bool split = false;
    bool passage = false;
};

/// Opens the page at the passage of the first words of the block in the middle, where the caret then is, and
/// answers how long the address took to show it.
double open_at_passage(WholeApp& program, const std::string& path)
{
    program.go_to_middle();
    const std::string text = plain_text(program.buffer().doc, program.pane().sel.active.node);
    std::string words;
    for (const char letter : text.substr(0, text.find_first_of(".,;:!?*_`[]()#-&%\n")).substr(0, 24))
        words += letter == ' ' ? std::string("%20") : std::string(1, letter);
    while (words.ends_with("%20"))
        words.resize(words.size() - 3);
    if (words.empty())
        throw std::runtime_error("the middle of the page holds no words to name");
    const auto start = BenchClock::now();
    program.command(UiCommand::GoToAddress, path + "#:~:text=" + words);
    const double taken = milliseconds_since(start);
    program.run_frames(2);
    if (program.pane().point_ranges.empty())
        throw std::runtime_error("the passage \"" + words + "\" is not found");
    return taken;
}

/// Shows the document in both tiles, the main one at its end, and leaves the keys to the other.
void split_at_end(WholeApp& program)
{
    program.press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
    focus_view(program.app(), kMainView);
    program.press(SDLK_END, SDL_KMOD_CTRL);
    focus_view(program.app(), kSplitView);
    program.run_frames(2);
}

/// Apart from the opening, so that a profiler can be told to look only here.
[[gnu::noinline]] std::vector<double> type_keys(WholeApp& program, const std::string& text, Options options)
{
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(options.keys));
    for (int key = 0; key < options.keys; ++key) {
        samples.push_back(timed_key(program, "x").to_pixels);
        program.run_frames(2);
        for (int parse = 0; options.between && parse < kParsesBetween; ++parse)
            parse_with_cmark(text);
    }
    return samples;
}

[[gnu::noinline]] std::vector<double> undo_keys(WholeApp& program)
{
    std::vector<double> samples;
    while (program.can_undo()) {
        samples.push_back(program.press_shown(SDLK_Z, SDL_KMOD_CTRL).to_pixels);
        program.run_frames(2);
    }
    return samples;
}

double longest_frame_in_pause(WholeApp& program)
{
    double longest = 0;
    for (const auto start = BenchClock::now(); BenchClock::now() - start < kPause;) {
        const auto frame = BenchClock::now();
        program.run_frames();
        longest = std::max(longest, milliseconds_since(frame));
    }
    return longest;
}

KeystrokeFigures measure(Options options)
{
    const test::TempDir scratch;
    const std::string text = ordinary_markup(options.bytes);
    const std::string path = scratch.write("documents/small.md", text);
    WholeApp program;
    program.open(path);
    if (options.split)
        split_at_end(program);
    double passage_ms = 0;
    if (options.passage) {
        passage_ms = open_at_passage(program, path);
    } else if (options.at_end) {
        program.press(SDLK_END, SDL_KMOD_CTRL);
        program.run_frames(2);
    } else {
        program.go_to_middle();
    }
    std::vector<double> samples = type_keys(program, text, options);
    std::ranges::sort(samples);
    KeystrokeFigures figures{.bytes = options.bytes,
                             .at_end = options.at_end,
                             .split = options.split,
                             .passage = options.passage,
                             .passage_ms = passage_ms,
                             .keys = options.keys,
                             .median_ms = samples[samples.size() / 2],
                             .quickest_ms = samples.front(),
                             .longest_frame_after_ms = options.pause ? longest_frame_in_pause(program) : 0};
    if (options.undo) {
        std::vector<double> undos = undo_keys(program);
        std::ranges::sort(undos);
        figures.undo_median_ms = undos[undos.size() / 2];
        figures.undo_longest_ms = undos.back();
    }
    return figures;
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    quorvel::app::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--between") {
            options.between = true;
        } else if (std::string_view(argv[i]) == "--undo") {
            options.undo = true;
        } else if (std::string_view(argv[i]) == "--passage") {
            options.passage = true;
        } else if (std::string_view(argv[i]) == "--split") {
            options.split = true;
        } else if (std::string_view(argv[i]) == "--at-end") {
            options.at_end = true;
        } else if (std::string_view(argv[i]) == "--bytes" && i + 1 < argc) {
            options.bytes = std::max<std::size_t>(1, std::strtoull(argv[++i], nullptr, 10));
            options.pause = true;
        } else {
            options.keys = std::max(1, std::atoi(argv[i]));
        }
    }
    return quorvel::app::measure_then_print(
        "app_keystroke_bench", [&] { return quorvel::app::measure(options); },
        [](const quorvel::app::KeystrokeFigures& figures) {
            std::printf("key to pixels at the %s of %zu bytes%s, %d keys: median %.3f ms, quickest %.3f ms\n",
                        figures.at_end    ? "end"
                        : figures.passage ? "located passage"
                                          : "middle",
                        figures.bytes, figures.split ? " in a split" : "", figures.keys, figures.median_ms,
                        figures.quickest_ms);
            if (figures.passage)
                std::printf("the address of the passage to its frame: %.1f ms\n", figures.passage_ms);
            if (figures.undo_median_ms > 0)
                std::printf("undo to pixels: median %.3f ms, longest %.3f ms\n", figures.undo_median_ms,
                            figures.undo_longest_ms);
            if (figures.longest_frame_after_ms > 0)
                std::printf("the longest frame of the pause after the typing: %.1f ms\n",
                            figures.longest_frame_after_ms);
        });
}

// How the real program holds to its bounds on large inputs, each run in a window of its own on an X server
// of its own: the memory it takes beside Dillo's on the same text, how soon it rests with very large
// pictures in sight and how much it holds of them, and what Ctrl+End costs before its first frame against
// after it.
//
//   app_bounds_bench --program build/quorvel [--node-only | --sizes | --kinds]
//
// `--node-only` measures the 1 MB of Node's API Markdown beside Dillo and nothing else; `--sizes` measures
// 10 KB, 1 MB and 10 MB of it and 2.6 million short paragraphs, all the program's resident pages and its
// own alone, with Dillo on the megabyte beside them;
// `--kinds` measures 100,000 copies of each small block kind, at rest and at its peak, above the program on
// an empty document.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <cmark.h>

#include "e2e/child_process.h"
#include "foundation/checksums.h"
#include "foundation/files.h"
#include "foundation/inflate.h"
#include "idle_share.h"
#include "large_inputs.h"
#include "private_display.h"
#include "small_block_kinds.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"
#include "whole_app.h"
#include "window_memory.h"

namespace quorvel::app {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::ChildProcess;
using test::TempDir;

constexpr double kMebibyte = 1024.0 * 1024.0;
constexpr std::size_t kNodeBytes = std::size_t{1} << 20;
constexpr std::size_t kShortParagraphs = 2'600'000;
constexpr int kPictureSide = 8000;
constexpr double kTextureBudget = 256;  ///< The image cache's, in MiB.
constexpr std::string_view kNodeDocs = "/usr/share/doc/nodejs/api";

/// An X server of its own, with a window manager where keys are to be sent.
class Screen {
public:
    Screen(const TempDir& scratch, const std::string& name, bool keyed)
        : server_({{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                   {},
                   scratch.path(name + "-server")}),
          display_(await_display(server_))
    {
        if (!keyed)
            return;
        manager_.emplace(test::Launch{
            {"openbox", "--config-file", scratch.write(name + "/rc.xml", std::string(kWindowManagerConfig))},
            {"DISPLAY=" + display_, "HOME=" + scratch.path(name)},
            scratch.path(name + "-manager")});
        // The manager is ready once it owns the screen.
        std::this_thread::sleep_for(milliseconds(500));
    }

    ~Screen()
    {
        if (manager_) {
            manager_->terminate();
            manager_->wait();
        }
        server_.terminate();
        server_.wait();
    }

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const std::string& display() const { return display_; }

    /// Sends keys with XTest, as xdotool names them, and waits until they are sent.
    void keys(const TempDir& scratch, const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ChildProcess sender({command, {"DISPLAY=" + display_}, scratch.path("xdotool")});
        sender.wait();
    }

private:
    ChildProcess server_;
    std::string display_;
    std::optional<ChildProcess> manager_;
};

/// The program on one document, with the software renderer, as a desktop without a graphics card has it.
ChildProcess start_program(const std::string& program, const std::string& document, const Screen& screen,
                           const TempDir& scratch, const std::string& name)
{
    std::vector<std::string> arguments = {program, "--new-session", "--geometry", "1024x768"};
    for (const char* kind : {"config", "state", "user-data", "cache"})
        arguments.insert(arguments.end(),
                         {std::string("--") + kind + "-dir", scratch.path(name + "/" + kind)});
    arguments.push_back(document);
    return ChildProcess(
        {arguments,
         {"DISPLAY=" + screen.display(), "HOME=" + scratch.path(name), "SDL_VIDEO_DRIVER=x11",
          "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIO_DRIVER=dummy"},
         scratch.path(name + ".log")});
}

double resident(ChildProcess& process)
{
    return status_mebibytes(process.pid(), "VmRSS").value_or(0);
}

double peak(ChildProcess& process)
{
    return status_mebibytes(process.pid(), "VmHWM").value_or(0);
}

/// The first `bytes` of Node's API reference, whose pages are kept gzipped, read again from the first page
/// where it is shorter; empty where it is not installed.
std::string node_markdown(std::size_t bytes = kNodeBytes)
{
    std::vector<std::string> pages;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kNodeDocs, error))
        if (entry.path().string().ends_with(".md.gz"))
            pages.push_back(entry.path().string());
    std::ranges::sort(pages);
    std::string text;
    for (std::size_t page = 0; page < pages.size() && text.size() < bytes; ++page) {
        const FileContents packed = read_file(pages[page]);
        if (const std::optional<std::string> unpacked =
                packed ? gunzip(packed.bytes, kNodeBytes * 16) : std::nullopt)
            text += *unpacked;
        if (page + 1 == pages.size() && !text.empty() && text.size() < bytes)
            page = std::size_t(-1);
    }
    return text.substr(0, std::min(text.size(), bytes));
}

std::string html_of(const std::string& markdown)
{
    char* html = cmark_markdown_to_html(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT);
    std::string text = html;
    std::free(html);
    return text;
}

/// Dillo on the HTML of the same text, with a home of its own; its resident memory once it has settled.
std::optional<double> dillo_resident(const std::string& page, const TempDir& scratch)
{
    const Screen screen(scratch, "dillo", false);
    // Without a home of its own that it can write to, it shows nothing.
    scratch.write("dillo/.dillo/dillorc", "");
    ChildProcess dillo({{"dillo", "-g", "1024x768", page},
                        {"DISPLAY=" + screen.display(), "HOME=" + scratch.path("dillo")},
                        scratch.path("dillo.log")});
    std::this_thread::sleep_for(seconds(6));
    const std::optional<double> figure =
        dillo.running() ? status_mebibytes(dillo.pid(), "VmRSS") : std::optional<double>{};
    dillo.terminate();
    dillo.wait();
    // Dillo starts a server of its own for files, which outlives it and would answer the next run's Dillo
    // from this one's home.
    ChildProcess stop({{"/usr/libexec/dillo/dpidc", "stop"},
                       {"DISPLAY=" + screen.display(), "HOME=" + scratch.path("dillo")},
                       scratch.path("dpidc.log")});
    stop.wait();
    return figure;
}

struct MemoryFigures {
    std::optional<double> node;   ///< The program on 1 MB of Node's API Markdown.
    std::optional<double> dillo;  ///< Dillo on cmark's HTML of it, at the same time.
    double paragraphs = 0;        ///< 2.6 million short paragraphs, once open.
    double paragraphs_found = 0;  ///< The same with the find bar open and a word typed.
    double paragraphs_file = 0;
};

MemoryFigures measure_node(const std::string& program, const TempDir& scratch)
{
    MemoryFigures figures;
    if (const std::string node = node_markdown(); !node.empty()) {
        const std::string markdown = scratch.write("node/api.md", node);
        const std::string html = scratch.write("node/api.html", html_of(node));
        // Both at once, each on its own screen, so that the machine is as busy for one as for the other.
        std::thread beside([&] { figures.dillo = dillo_resident(html, scratch); });
        {
            const Screen screen(scratch, "node", false);
            ChildProcess quorvel = start_program(program, markdown, screen, scratch, "node-program");
            std::this_thread::sleep_for(seconds(6));
            figures.node = resident(quorvel);
        }
        beside.join();
    }
    return figures;
}

MemoryFigures measure_memory(const std::string& program, const TempDir& scratch)
{
    MemoryFigures figures = measure_node(program, scratch);
    std::string text = numbered_paragraphs(kShortParagraphs);
    figures.paragraphs_file = static_cast<double>(text.size()) / kMebibyte;
    const std::string path = scratch.write("paragraphs.md", text);
    text = {};
    const Screen screen(scratch, "paragraphs", true);
    ChildProcess quorvel = start_program(program, path, screen, scratch, "paragraphs-program");
    std::this_thread::sleep_for(seconds(10));
    figures.paragraphs = resident(quorvel);
    screen.keys(scratch, {"key", "ctrl+f"});
    std::this_thread::sleep_for(seconds(1));
    screen.keys(scratch, {"type", "--delay", "100", "abc"});
    std::this_thread::sleep_for(seconds(6));
    figures.paragraphs_found = resident(quorvel);
    return figures;
}

void put_big_endian(std::string& out, std::uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(word >> shift);
}

void put_chunk(std::string& png, std::string_view kind, std::string_view data)
{
    put_big_endian(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(kind) + std::string(data);
    png += body;
    put_big_endian(png, crc32(body));
}

/// A PNG of `side` by `side` pixels in upright stripes of a colour that `seed` picks, which packs into a
/// few hundred kilobytes however large it is.
std::string striped_png(int side, int seed)
{
    std::string row(1, '\0');
    for (int x = 0; x < side; ++x) {
        const bool stripe = x / 16 % 2 == 0;
        row += static_cast<char>(stripe ? 40 * seed : 250);
        row += static_cast<char>(stripe ? 90 : 200);
        row += static_cast<char>(stripe ? 255 - 30 * seed : 120);
    }
    const std::size_t raw_size = row.size() * static_cast<std::size_t>(side);
    std::string header;
    put_big_endian(header, static_cast<std::uint32_t>(side));
    put_big_endian(header, static_cast<std::uint32_t>(side));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string stream = "\x78\x01" + test::deflated_repeats({}, row, raw_size, {});
    put_big_endian(stream, adler32(test::repeated_text(row, raw_size)));

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", stream);
    put_chunk(png, "IEND", {});
    return png;
}

/// Sends SIGTERM and answers the seconds until the program has ended.
double seconds_to_end(ChildProcess& process)
{
    const auto asked = std::chrono::steady_clock::now();
    process.terminate();
    process.wait();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

struct PictureFigures {
    int pictures = 0;
    double pictures_size = 0;  ///< Their pixels, decoded, in MiB.
    double busy_for = 0;       ///< Seconds from the start until the program rests.
    double resting_share = 0;  ///< Of a core, over the seconds after that.
    double peak = 0;
    double rest = 0;
    double ends_in = 0;              ///< Seconds from SIGTERM until it has ended, at rest.
    double ends_while_decoding = 0;  ///< The same with SIGTERM a second after the start.
};

/// The program on a page of `count` pictures of 8000 × 8000 in a row, of which more than one stand in
/// sight, watched every tenth of a second for ten seconds.
PictureFigures measure_pictures(const std::string& program, const TempDir& scratch, int count)
{
    const std::string name = "pictures-" + std::to_string(count);
    std::string page = "# Large pictures\n\n";
    for (int picture = 0; picture < count; ++picture) {
        const std::string file = name + "/" + std::to_string(picture) + ".png";
        scratch.write(file, striped_png(kPictureSide, picture + 1));
        page += "![picture](" + std::to_string(picture) + ".png)\n\n";
    }
    const std::string path = scratch.write(name + "/page.md", page);

    PictureFigures figures{.pictures = count,
                           .pictures_size = count * double{kPictureSide} * kPictureSide * 4 / kMebibyte};
    const Screen screen(scratch, name, false);
    ChildProcess quorvel = start_program(program, path, screen, scratch, name + "-program");
    constexpr auto kStep = milliseconds(100);
    constexpr int kSteps = 100;
    std::vector<long> ticks;
    for (int step = 0; step < kSteps; ++step) {
        std::this_thread::sleep_for(kStep);
        ticks.push_back(idle_detail::cpu_ticks(quorvel.pid()).value_or(ticks.empty() ? 0 : ticks.back()));
    }
    // The program rests from the last step after which it never takes more than a tenth of each second.
    std::size_t rests_from = ticks.size();
    while (rests_from >= 10 && ticks[rests_from - 1] - ticks[rests_from - 10] <= 10)
        --rests_from;
    figures.busy_for = static_cast<double>(rests_from) * 0.1;
    const std::size_t after = std::min(rests_from, ticks.size() - 1);
    const double rest_seconds = static_cast<double>(ticks.size() - 1 - after) * 0.1;
    figures.resting_share =
        rest_seconds > 0 ? static_cast<double>(ticks.back() - ticks[after]) / 100.0 / rest_seconds : 1.0;
    figures.peak = peak(quorvel);
    figures.rest = resident(quorvel);

    figures.ends_in = seconds_to_end(quorvel);
    ChildProcess early = start_program(program, path, screen, scratch, name + "-early");
    std::this_thread::sleep_for(seconds(1));
    figures.ends_while_decoding = seconds_to_end(early);
    return figures;
}

/// What the program holds once it shows one size of text: all its resident pages, and those of its own alone,
/// without the pages of its code and libraries that the system maps from their files, which vary by some
/// tenths of a MiB from one run to the next with what the system has read of them.
struct SizeFigure {
    double resident = 0;
    double own = 0;
};

/// The program's resident memory once it shows each size of text, each on a screen of its own, with Dillo
/// on the HTML of the megabyte beside it at the same time.
struct SizeFigures {
    std::vector<std::pair<std::string, std::optional<SizeFigure>>> program;
    std::optional<double> dillo;
};

SizeFigures measure_sizes(const std::string& program, const TempDir& scratch)
{
    SizeFigures figures;
    std::vector<std::pair<std::string, std::string>> documents;
    for (const auto& [name, bytes] : {std::pair{"10 KB of Node's API Markdown", std::size_t{10'000}},
                                      std::pair{"1 MB", kNodeBytes}, std::pair{"10 MB", 10 * kNodeBytes}}) {
        const std::string text = node_markdown(bytes);
        if (text.empty())
            return figures;
        documents.emplace_back(name, scratch.write("sizes/" + std::to_string(bytes) + ".md", text));
    }
    documents.emplace_back("2.6 million short paragraphs",
                           scratch.write("sizes/paragraphs.md", numbered_paragraphs(kShortParagraphs)));
    const std::string html = scratch.write("sizes/node.html", html_of(node_markdown()));
    std::thread beside([&] { figures.dillo = dillo_resident(html, scratch); });
    for (const auto& [name, path] : documents) {
        const Screen screen(scratch, "sizes-" + std::to_string(figures.program.size()), false);
        ChildProcess quorvel = start_program(program, path, screen, scratch, "sizes-program");
        std::this_thread::sleep_for(seconds(6));
        std::optional<SizeFigure> figure;
        if (quorvel.running())
            figure = {.resident = resident(quorvel),
                      .own = status_mebibytes(quorvel.pid(), "RssAnon").value_or(0)};
        figures.program.emplace_back(name, figure);
    }
    beside.join();
    return figures;
}

/// One small block kind, many times over: the file's size, and the program's memory once it rests on it.
struct KindFigures {
    std::string name;
    double file = 0;  ///< In MiB.
    std::optional<double> rest;
    std::optional<double> peak;
};

constexpr int kSmallBlocks = 100'000;

/// The program's memory on one document, some seconds after it opened it, each on a screen of its own.
KindFigures measure_at_rest(const std::string& program, const TempDir& scratch, const std::string& name,
                            const std::string& path)
{
    KindFigures figures{.name = name,
                        .file = static_cast<double>(std::filesystem::file_size(path)) / kMebibyte};
    const std::string tag = std::filesystem::path(path).stem().string();
    const Screen screen(scratch, "kind-" + tag, false);
    ChildProcess quorvel = start_program(program, path, screen, scratch, "kind-program-" + tag);
    std::this_thread::sleep_for(seconds(8));
    if (quorvel.running()) {
        figures.rest = resident(quorvel);
        figures.peak = peak(quorvel);
    }
    return figures;
}

std::vector<KindFigures> measure_kinds(const std::string& program, const TempDir& scratch)
{
    std::vector<KindFigures> figures;
    scratch.write("kinds/picture.png", striped_png(200, 1));
    figures.push_back(
        measure_at_rest(program, scratch, "an empty document", scratch.write("kinds/empty.md", "")));
    for (const bench::SmallBlockKind& kind : bench::kSmallBlockKinds) {
        const std::string path =
            scratch.write("kinds/" + std::to_string(figures.size()) + "." + kind.extension,
                          bench::small_blocks_text(kind, kSmallBlocks));
        figures.push_back(measure_at_rest(program, scratch, kind.name, path));
    }
    return figures;
}

struct KeyFigures {
    double peak = 0;
    double rest = 0;
};

/// Ctrl+End in 2.6 million short paragraphs, sent `after` the program says that it opened the file.
KeyFigures measure_ctrl_end(const std::string& program, const TempDir& scratch, const std::string& path,
                            milliseconds after)
{
    const std::string name = "ctrl-end-" + std::to_string(after.count());
    const Screen screen(scratch, name, true);
    ChildProcess quorvel = start_program(program, path, screen, scratch, name + "-program");
    if (!test::eventually([&] { return quorvel.output().find("Opened:") != std::string::npos; }))
        throw std::runtime_error("the program did not open the paragraphs: " + quorvel.output());
    std::this_thread::sleep_for(after);
    screen.keys(scratch, {"key", "ctrl+End"});
    std::this_thread::sleep_for(seconds(8));
    return {.peak = peak(quorvel), .rest = resident(quorvel)};
}

struct Figures {
    SizeFigures sizes;
    std::vector<KindFigures> kinds;
    MemoryFigures memory;
    std::vector<PictureFigures> pictures;
    KeyFigures before_first_frame;
    KeyFigures after_first_frame;
};

Figures measure(const std::string& program, bool node_only, bool sizes, bool kinds)
{
    const TempDir scratch;
    Figures figures;
    if (kinds) {
        figures.kinds = measure_kinds(program, scratch);
        return figures;
    }
    if (sizes) {
        figures.sizes = measure_sizes(program, scratch);
        return figures;
    }
    if (node_only) {
        figures.memory = measure_node(program, scratch);
        return figures;
    }
    figures.memory = measure_memory(program, scratch);
    for (const int count : {1, 2, 6})
        figures.pictures.push_back(measure_pictures(program, scratch, count));
    const std::string paragraphs = scratch.path("paragraphs.md");
    figures.before_first_frame = measure_ctrl_end(program, scratch, paragraphs, milliseconds(0));
    figures.after_first_frame = measure_ctrl_end(program, scratch, paragraphs, milliseconds(1500));
    return figures;
}

std::string megabytes(std::optional<double> figure)
{
    char text[32];
    if (!figure)
        return "-";
    std::snprintf(text, sizeof text, "%.0f MiB", *figure);
    return text;
}

void print_node(const Figures& figures)
{
    std::printf("Resident memory in a window of 1024 x 768, with SDL's software renderer.\n");
    std::printf("%-52s  %10s  %10s\n", "", "quorvel", "Dillo");
    std::printf("%-52s  %6.1f MiB  %6.1f MiB\n", "1 MB of Node's API Markdown (Dillo: cmark's HTML)",
                figures.memory.node.value_or(0), figures.memory.dillo.value_or(0));
}

void print_sizes(const Figures& figures)
{
    std::printf(
        "Resident memory 6 s after the start, in a window of 1024 x 768, with SDL's software renderer.\n");
    std::printf("%-52s  %10s  %10s  %10s\n", "", "quorvel", "Dillo", "its own");
    for (const auto& [name, figure] : figures.sizes.program) {
        char dillo[32] = "";
        if (name == "1 MB")
            std::snprintf(dillo, sizeof dillo, "%6.1f MiB", figures.sizes.dillo.value_or(0));
        const SizeFigure shown = figure.value_or(SizeFigure{});
        std::printf("%-52s  %6.1f MiB  %10s  %6.2f MiB\n", name.c_str(), shown.resident, dillo, shown.own);
    }
}

void print_kinds(const Figures& figures)
{
    std::printf(
        "%d copies of each small block kind: resident memory 8 s after the start, above the program on\n"
        "an empty document, in a window of 1024 x 768, with SDL's software renderer.\n",
        kSmallBlocks);
    if (figures.kinds.empty() || !figures.kinds.front().rest)
        return;
    const double base = *figures.kinds.front().rest;
    std::printf("%-30s  %9s  %10s  %10s  %12s\n", "", "file", "at rest", "peak", "rest / file");
    std::printf("%-30s  %9s  %6.1f MiB  %6.1f MiB\n", "an empty document (the base)", "", base,
                figures.kinds.front().peak.value_or(0));
    for (const KindFigures& row : std::span(figures.kinds).subspan(1)) {
        if (!row.rest) {
            std::printf("%-30s  %5.2f MiB  %10s\n", row.name.c_str(), row.file, "ended");
            continue;
        }
        const double above = *row.rest - base;
        std::printf("%-30s  %5.2f MiB  %6.1f MiB  %6.1f MiB  %11.1fx\n", row.name.c_str(), row.file, above,
                    row.peak.value_or(0) - base, above / row.file);
    }
}

void print_table(const Figures& figures)
{
    const MemoryFigures& memory = figures.memory;
    std::printf("Resident memory in a window of 1024 x 768, with SDL's software renderer.\n");
    std::printf("%-52s  %10s  %10s\n", "", "quorvel", "Dillo");
    std::printf("%-52s  %10s  %10s\n", "1 MB of Node's API Markdown (Dillo: cmark's HTML)",
                megabytes(memory.node).c_str(), megabytes(memory.dillo).c_str());
    const double file = memory.paragraphs_file;
    std::printf("%-52s  %10s  %9.1fx the file (%.0f MiB)\n", "2.6 million short paragraphs, open",
                megabytes(memory.paragraphs).c_str(), memory.paragraphs / file, file);
    std::printf("%-52s  %10s  %9.1fx the file\n", "  with the find bar open and a word typed",
                megabytes(memory.paragraphs_found).c_str(), memory.paragraphs_found / file);

    std::printf("\nPictures of 8000 x 8000 in sight; the texture budget is %.0f MiB.\n", kTextureBudget);
    std::printf("%-10s  %12s  %10s  %14s  %10s  %10s  %12s  %18s\n", "pictures", "their pixels", "busy for",
                "core at rest", "peak", "rest", "SIGTERM", "SIGTERM at 1 s");
    for (const PictureFigures& row : figures.pictures)
        std::printf("%-10d  %8.0f MiB  %8.1f s  %13.0f%%  %6.0f MiB  %6.0f MiB  %10.2f s  %16.2f s\n",
                    row.pictures, row.pictures_size, row.busy_for, row.resting_share * 100, row.peak,
                    row.rest, row.ends_in, row.ends_while_decoding);

    std::printf("\nCtrl+End in 2.6 million short paragraphs.\n");
    std::printf("%-52s  %10s  %10s\n", "", "peak", "rest");
    for (const auto& [label, row] :
         {std::pair{"as soon as the file is open, before the first frame", figures.before_first_frame},
          std::pair{"1.5 s later", figures.after_first_frame}})
        std::printf("%-52s  %10s  %10s\n", label, megabytes(row.peak).c_str(), megabytes(row.rest).c_str());
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    const std::optional<std::string> program =
        quorvel::app::program_argument({argv, static_cast<std::size_t>(argc)});
    if (!program) {
        std::fprintf(stderr, "app_bounds_bench: --program names the program to run\n");
        return 1;
    }
    const std::span<char*> arguments{argv, static_cast<std::size_t>(argc)};
    const auto given = [&](std::string_view flag) {
        return std::ranges::any_of(arguments, [&](const char* argument) { return argument == flag; });
    };
    const bool node_only = given("--node-only");
    const bool sizes = given("--sizes");
    const bool kinds = given("--kinds");
    return quorvel::app::measure_then_print(
        "app_bounds_bench", [&] { return quorvel::app::measure(*program, node_only, sizes, kinds); },
        kinds       ? quorvel::app::print_kinds
        : sizes     ? quorvel::app::print_sizes
        : node_only ? quorvel::app::print_node
                    : quorvel::app::print_table);
}

// What ordinary but large files cost the whole program: the time to the first frame with text, and the
// peak of resident memory above the program's base, each file opened in a process of its own.
//
//   app_large_bench
//   app_large_bench --opening SMALL-FILE FILE | --bookmarks SMALL-FILE BOOKMARKS-FILE   (one input)
//
// The program runs in the measuring process, on SDL's dummy driver with its software renderer, as its
// tests drive it.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "large_inputs.h"
#include "support/temp_dir.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMegabyte = 1'000'000;
constexpr double kStartTarget = 2;
constexpr double kBookmarksStartTarget = 0.5;
constexpr double kPeakTargetPerFileMegabyte = 10;
constexpr int kFramesTimed = 20;

/// The milliseconds of one frame, over several.
double frame_milliseconds(WholeApp& program)
{
    const auto start = BenchClock::now();
    program.run_frames(kFramesTimed);
    return milliseconds_since(start) / kFramesTimed;
}

/// Opens a small document, then the one measured; the small one's resident memory is the base.
OpeningFigures open_in_this_process(const std::string& base_document, const std::string& document)
{
    WholeApp program;
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    OpeningFigures figures;
    figures.seconds = program.open(document) / 1000;
    figures.frame = frame_milliseconds(program);
    figures.peak = own_megabytes("VmHWM") - base;
    return figures;
}

/// How much longer the program takes to start on a small document with this bookmarks file.
OpeningFigures start_with_bookmarks(const std::string& base_document, const std::string& bookmarks)
{
    WholeApp program;
    program.open(base_document);
    const double base = own_megabytes("VmRSS");
    const double without = program.open(base_document);
    test::write_test_file(program.dirs.path("state/bookmarks"), test::read_test_file(bookmarks));
    const double with = program.open(base_document);
    return {.seconds = (with - without) / 1000,
            .peak = own_megabytes("VmHWM") - base,
            .frame = frame_milliseconds(program)};
}

/// The figures of the one input named on a measuring process's command line.
OpeningFigures measure_one(std::string_view measure, const std::string& base, const std::string& input)
{
    if (measure == "--opening")
        return open_in_this_process(base, input);
    if (measure == "--bookmarks")
        return start_with_bookmarks(base, input);
    throw std::invalid_argument("no such measure: " + std::string(measure));
}

void print_figures(const OpeningFigures& figures)
{
    std::printf("%f %f %f\n", figures.seconds, figures.peak, figures.frame);
}

struct LargeRow {
    std::string name;
    std::optional<OpeningFigures> figures;
    double start_target = kStartTarget;
    std::optional<double> peak_target{};  ///< In megabytes.
};

/// A figure beside its target, marked when it is above it.
std::string against(double figure, std::optional<double> target)
{
    char cell[64];
    if (target)
        std::snprintf(cell, sizeof cell, "%9.2f%s %8.2f", figure, figure > *target ? "*" : " ", *target);
    else
        std::snprintf(cell, sizeof cell, "%9.2f  %8s", figure, "");
    return cell;
}

std::vector<LargeRow> measure_large()
{
    const test::TempDir scratch;
    const std::string base = scratch.write("documents/base.md", "# A note\n\nA line or two.\n");
    std::vector<LargeRow> rows;
    const auto add = [&](std::string name, const std::string& file_name, const std::string& text) {
        const std::string path = scratch.write("documents/" + file_name, text);
        rows.push_back(
            {.name = std::move(name),
             .figures = opening_in_own_process({"--opening", base, path}),
             .peak_target = kPeakTargetPerFileMegabyte * static_cast<double>(text.size()) / kMegabyte});
    };
    add("one paragraph, 12 MB", "paragraph.md", long_paragraph(12 * kMegabyte));
    add("one paragraph, 50 MB", "paragraph-50.md", long_paragraph(50 * kMegabyte));
    add("100,000 table rows, Markdown", "table.md", long_table(100'000, TableFormat::Markdown));
    add("300,000 table rows, Markdown", "table-300.md", long_table(300'000, TableFormat::Markdown));
    add("100,000 table rows, Org", "table.org", long_table(100'000, TableFormat::Org));
    add("100,000 table rows, HTML", "table.html", long_table(100'000, TableFormat::Html));
    add("100,000 table rows, JATS", "table.xml", long_table(100'000, TableFormat::Jats));
    const std::string bookmarks = scratch.write("bookmarks", deep_bookmarks(20'000, 50));
    rows.push_back({.name = "20,000 bookmarks 50 folders deep",
                    .figures = opening_in_own_process({"--bookmarks", base, bookmarks}),
                    .start_target = kBookmarksStartTarget});
    return rows;
}

void print_large_table(const std::vector<LargeRow>& rows)
{
    std::printf("Large inputs, each opened in a process of its own after a small document, whose resident\n"
                "memory is the base. For the bookmarks, what they add to a start on the small document.\n"
                "A * marks a figure above its target.\n\n");
    std::printf("%-34s  %-20s  %-20s  %s\n", "", "  seconds   at most", " peak MB   at most", "frame ms");
    for (const LargeRow& row : rows) {
        if (!row.figures) {
            std::printf("%-34s  failed\n", row.name.c_str());
            continue;
        }
        std::printf("%-34s  %s  %s  %8.1f\n", row.name.c_str(),
                    against(row.figures->seconds, row.start_target).c_str(),
                    against(row.figures->peak, row.peak_target).c_str(), row.figures->frame);
    }
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    using namespace quorvel::app;
    if (argc == 4)
        return measure_then_print(
            "app_large_bench", [&] { return measure_one(argv[1], argv[2], argv[3]); }, print_figures);
    return measure_then_print("app_large_bench", measure_large, print_large_table);
}

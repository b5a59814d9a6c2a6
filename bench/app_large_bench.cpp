// What ordinary but large files cost the whole program: the time to the first frame with text, and the
// peak of resident memory above the program's base, each file opened in a process of its own; and a
// keystroke in a cell of a long table.
//
//   app_large_bench
//   app_large_bench --opening SMALL-FILE FILE | --bookmarks[-panel] SMALL-FILE BOOKMARKS-FILE   (one input)
//   app_large_bench --paging SMALL-FILE FILE              (F8 on the open file, to its pages' pixels)
//   app_large_bench --typing-in-table SMALL-FILE TABLE-FILE                             (one table)
//   app_large_bench --typing-past-room SMALL-FILE TABLE-FILE   (a sentence typed past its column's room)
//   app_large_bench --first-key-past-room SMALL-FILE TABLE-FILE            (the key of it that gets there)
//   app_large_bench --moving-keys SMALL-FILE FILE    (Page Down, Ctrl+Home, Ctrl+End and Ctrl+F from the top)
//   app_large_bench --keys-before-settling SMALL-FILE FILE   (a few Page Downs, then in a fresh program
//                                                           Ctrl+End, two frames after opening: the
//                                                           slowest ms and the cell lines broken)
//   app_large_bench --narrowing SMALL-FILE FILE      (Shift+Up with all selected, to the end of its frame)
//   app_large_bench --selection-edits SMALL-FILE FILE       (that Shift+Up, then Delete over Ctrl+Shift+A's
//                                                           selection, and the peaks before and after it)
//   app_large_bench --selections        (the table of those alone)
//   app_large_bench --block-edit SMALL-FILE FILE EDIT       (one edit of many blocks, its undo and its redo)
//   app_large_bench --block-edits       (the table of every such edit at 20,000 and 200,000 blocks)
//   app_large_bench --finding SMALL-FILE PAGE             (a word typed into the find bar, key by key)
//   app_large_bench --finding-peak SMALL-FILE FILE     (the peak of one input with a word found in it)
//   app_large_bench --settling SMALL-FILE FILE PLACE   (after those letters at PLACE, the frames until the
//                                       rows they left out are settled: how many, how long they took, the
//                                       slowest of them, their median and 95th percentile, and the peak
//                                       above the base)
//   app_large_bench --letters-after-pauses SMALL-FILE FILE start|end|middle|at:TEXT [same|SHARE]
//                                       (letters 0.4 s apart at the start, the end, a cell in the middle or
//                                       the end of the block that reads TEXT: the first, the slowest after
//                                       and the median, to the pixels and then to the frame's end; with the
//                                       last, in one tile of a split whose other tile shows the same place,
//                                       or the place SHARE of the way down, 0 to 1); "last:SHARE" is that
//                                       share into the last block of text, and "FIRST then SECOND" types
//                                       half the letters at each; "paged:PLACE" presses F8 first,
//                                       "paged2:PLACE" the same with two pages side by side,
//                                       "find:WORD:PLACE" opens the find bar on WORD, "outline:PLACE"
//                                       the outline window, "outline-settled:PLACE" the same once the
//                                       view has measured what its narrower width estimated,
//                                       "bookmarks:PLACE" the bookmarks panel, "backlinks:PLACE"
//                                       the backlinks window on the label at PLACE;
//                                       "run:SHARE" is that share into the longest run of any block;
//                                       "link:HREF" follows a link within the page and types where it
//                                       lands; "middle-alone" is the middle with the Context window
//                                       closed, which the click opens where it lands on a quote
//   app_large_bench --resizing SMALL-FILE FILE ordinary|paged|ordinary-split|paged-split
//                                       (steps of 8 pixels of the window's width, half narrower and half
//                                       back, 0.4 s apart: the median and the slowest to the pixels, in
//                                       ms, the memory after F8 and the peak of the steps above the base,
//                                       the slowest frame of the pauses after the steps, the most frames
//                                       of a pause that laid the views out again and the longest time
//                                       until they rested, in ms; then a step more and a letter typed
//                                       once its pause's frames have begun: to its pixels, in ms, and
//                                       whether they were still at work; and of a rest of 3 s after it,
//                                       the frames that laid the views out, the time until they rested and
//                                       the slowest frame, in ms)
//   app_large_bench --letters-after-rests SMALL-FILE FILE PLACE [same|SHARE]
//                                       (as the letters after pauses, but 2 s apart: longer than the
//                                       program keeps a spent layout's room for the next letter once
//                                       typing pauses, so that each letter finds that room let go)
//   app_large_bench --lines-moved-after-pauses SMALL-FILE FILE PLACE
//                                       (as the letters after pauses, at PLACE as they take it, but each a
//                                       line more or a line fewer: letters are typed there until one adds
//                                       a line, and then Backspace and that letter again take the line away
//                                       and bring it back by turns, 0.4 s apart, each moving every block
//                                       below it)
//   app_large_bench --items-after-pauses SMALL-FILE FILE PLACE
//                                       (as the letters after pauses, at PLACE as they take it, but each
//                                       an Enter that makes a new item or block after the caret's and a
//                                       Backspace that takes it away again, by turns, 0.4 s apart)
//   app_large_bench --letters-beside-bookmarks SMALL-FILE FILE BOOKMARKS-FILE start|end|middle|at:TEXT
//                                       (the same, with the bookmarks of that file, which may mark
//                                       passages in FILE)
//   app_large_bench --letters-in-bookmarks-filter SMALL-FILE BOOKMARKS-FILE
//                                       (the letters typed into the bookmarks panel's filter instead, on
//                                       the small document beside those bookmarks)
//   app_large_bench --bookmarks-list-to-end SMALL-FILE BOOKMARKS-FILE
//                                       (the panel filtered by "p" and scrolled to its end once settled:
//                                       the first frame, the time until it settles and its slowest frame
//                                       in ms, and the frames it took)
//   app_large_bench --letters-beside-annotations SMALL-FILE FILE COUNT start|end|middle|at:TEXT
//                                       (the same, with COUNT highlights kept in the annotation store,
//                                       each quoting a paragraph of FILE, spread evenly through it)
//   app_large_bench --letters-in-compare SMALL-FILE FILE OTHER-FILE start|end|middle|at:TEXT
//                                       (the same in compare mode beside OTHER-FILE, half the letters in
//                                       each tile)
//   app_large_bench --following-link SMALL-FILE FILE HREF
//                                       (a link within FILE to HREF followed: the follow, and the slowest
//                                       of the frames after it)
//   app_large_bench --letters           (the table of letters after pauses alone)
//   app_large_bench --long-runs         (of those, the ordinary file's and the long runs' alone)
//   app_large_bench --across-room SMALL-FILE FILE start|end|middle|at:TEXT LETTERS TIMES
//                                       (LETTERS letters there, then a Backspace and a letter TIMES times,
//                                       0.4 s apart, each moving the columns back and forth where the
//                                       letters took the cell to its column's room: the slowest and the
//                                       median of those, for a profiler)
//   app_large_bench --tables            (the opening of wide and tall tables, and of spanning cells, alone)
//   app_large_bench --openings          (the table of every opening, F8 and start with bookmarks alone)
//   app_large_bench --shaped-table NUMBER|reference|ordinary|wide:COLUMNSxROWS FILE
//                                       (writes the table of the letters' shapes that NUMBER counts to,
//                                       their reference table or their ordinary 1 MB file)
//   app_large_bench --shaped-table ordinary:BYTES|small-tables:COUNT|long:ROWS|thread:MESSAGES FILE
//                                       (writes the ordinary markup, the small tables of the rows in
//                                       pages, the long table of the openings or the quoted thread of
//                                       the Context window, to open one alone)
//   app_large_bench --shaped-table bookmarks:COUNT FILE
//                                       (writes the bookmarks of the panel's rows, in folders 50 deep)
//   app_large_bench --shaped-table backlinks:COUNT FILE
//                                       (writes a heading and that many paragraphs that link to it)
//   app_large_bench --shaped-table tables-pictures:COUNT|tall-tables:COUNT FILE
//                                       (writes the small tables among pictures and formulas, or the
//                                       tables of 31 rows, of the rows in pages)
//
// The program runs in the measuring process, on SDL's dummy driver with its software renderer, as its
// tests drive it. To profile the keys alone:
//
//   valgrind --tool=callgrind --toggle-collect='*timed_key*' app_large_bench --typing-in-table ...
//
// and, as each key is then dumped apart, the last dump for the first key past a column's room:
//
//   valgrind --tool=callgrind --toggle-collect='*timed_key*' --dump-before='quorvel::app::timed_key*'
//            app_large_bench --first-key-past-room ...
//
// and the letters after pauses, each dumped apart, of which the first is not the one to look at:
//
//   valgrind --tool=callgrind --toggle-collect='*timed_key*' --dump-before='quorvel::app::timed_key*'
//            app_large_bench --letters-after-pauses SMALL-FILE FILE end
//
// and the letters typed into the bookmarks panel's filter, each dumped apart:
//
//   valgrind --tool=callgrind --toggle-collect='*timed_key*' --dump-before='quorvel::app::timed_key*'
//            app_large_bench --letters-in-bookmarks-filter SMALL-FILE BOOKMARKS-FILE
//
// and the keys typed into the find bar, each dumped apart:
//
//   valgrind --tool=callgrind --toggle-collect='*timed_find_key*'
//            --dump-before='quorvel::app::*timed_find_key*' app_large_bench --finding ...

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/chrome_state/state_areas.h"
#include "app/commands/command_steps.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/quote_marks.h"
#include "app/library/bookmark_commands.h"
#include "app/navigation/follow_link.h"
#include "app/prompts/find_bar.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "foundation/utf8.h"
#include "import/shown_part.h"
#include "large_inputs.h"
#include "large_packages.h"
#include "ordinary_markup.h"
#include "store/annotation_layers.h"
#include "support/memory_database.h"
#include "support/shaped_tables.h"
#include "support/temp_dir.h"
#include "ui/ui.h"
#include "whole_app.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMegabyte = 1'000'000;
constexpr double kStartTarget = 2;
constexpr double kBookmarksStartTarget = 0.5;
constexpr double kPeakTargetPerFileMegabyte = 10;
constexpr int kFramesTimed = 20;
constexpr int kKeystrokesTimed = 15;
/// What the quickest other programs took from a key to its pixels in an ordinary document here.
constexpr double kQuickestKeyMilliseconds = 1.2;
/// What a key that moves far, or opens the find bar, takes in a document of 10 MB.
constexpr double kMovingKeyMilliseconds = 100;
/// A step of the pointer over the text is answered within a frame of a display at 60 Hz.
constexpr double kPointerStepMilliseconds = 1000.0 / 60;
/// Short paragraphs, some 55 MB of them.
constexpr std::size_t kShortParagraphs = 2'600'000;
/// A key typed into the find bar shows its match within this, whatever the size of the page.
constexpr double kFindKeyMilliseconds = 50;
/// What is typed into the find bar, a key at a time.
constexpr std::string_view kFindWord = "callback";
/// What is typed into the find bar where its peak of memory is measured: its first letter is in nearly every
/// paragraph of many, so that the bar keeps the most matches.
constexpr std::string_view kPeakFindWord = "evening";

/// The milliseconds of one frame, over several.
double frame_milliseconds(WholeApp& program)
{
    const auto start = BenchClock::now();
    program.run_frames(kFramesTimed);
    return milliseconds_since(start) / kFramesTimed;
}

/// Opens a small document, then the one measured, and does `then` in it; the small one's resident memory is
/// the base.
OpeningFigures open_in_this_process(const std::string& base_document, const std::string& document,
                                    const std::function<void(WholeApp&)>& then = {})
{
    WholeApp program;
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    OpeningFigures figures;
    figures.seconds = program.open(document) / 1000;
    if (then)
        then(program);
    figures.frame = frame_milliseconds(program);
    figures.peak = own_megabytes("VmHWM") - base;
    return figures;
}

/// Opens a small document, then the one measured, and turns its view to pages: the seconds are those of F8 to
/// the pages' pixels, the peak that of both.
OpeningFigures turn_to_pages(const std::string& base_document, const std::string& document)
{
    double f8_seconds = 0;
    OpeningFigures figures = open_in_this_process(base_document, document, [&](WholeApp& program) {
        program.run_frames(2);
        f8_seconds = program.press_shown(SDLK_F8).to_pixels / 1000;
    });
    figures.seconds = f8_seconds;
    return figures;
}

/// How much longer the program takes to start on a small document with this bookmarks file; with the
/// panel open, the frame is the panel's, its folders closed.
OpeningFigures start_with_bookmarks(const std::string& base_document, const std::string& bookmarks,
                                    bool panel_open = false)
{
    WholeApp program;
    program.open(base_document);
    const double base = own_megabytes("VmRSS");
    const double without = program.open(base_document);
    test::write_test_file(program.dirs.path("state/bookmarks"), test::read_test_file(bookmarks));
    program.bookmarks_read_beside = true;
    const auto start = BenchClock::now();
    const double with = program.open(base_document);
    // The lists are read beside the first screen; the memory is that of the program once they are in.
    await_read_bookmarks(program.app());
    program.run_frames();
    const double whole = milliseconds_since(start);
    if (program.app().bookmarks.empty())
        throw std::runtime_error("no bookmarks were read from " + bookmarks);
    if (panel_open) {
        // The frame that opens the panel reads the lists once; what a letter costs is a frame after it.
        toggle_tool_window(program.app(), WindowKind::Bookmarks);
        program.run_frames(2);
    }
    return {.seconds = (with - without) / 1000,
            .peak = own_megabytes("VmHWM") - base,
            .frame = frame_milliseconds(program),
            .whole = (whole - without) / 1000};
}

/// Opens a long table with the caret in a cell in its middle.
void open_in_a_cell(WholeApp& program, const std::string& base_document, const std::string& table)
{
    program.open(base_document);
    program.open(table);
    program.go_to_middle();
    const Document& doc = program.buffer().doc;
    if (doc.get(doc.get(program.pane().sel.active.node).parent).kind != NodeKind::Row &&
        doc.get(program.pane().sel.active.node).kind != NodeKind::Cell)
        throw std::runtime_error("the caret is not in a cell of " + table);
}

/// Apart, so that a profiler can be told to look only inside it.
double median(std::vector<double> samples)
{
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

/// The milliseconds from a key to its pixels in a cell in the middle of a long table, with frames between
/// the keys as when a person types; the median of several.
double typing_in_table(const std::string& base_document, const std::string& table)
{
    WholeApp program;
    open_in_a_cell(program, base_document, table);
    std::vector<double> samples;
    for (int key = 0; key < kKeystrokesTimed; ++key) {
        samples.push_back(timed_key(program, "x").to_pixels);
        program.run_frames(2);
    }
    return median(std::move(samples));
}

/// Typed into a cell of a long table, it takes the cell past its column's room: the columns no longer all
/// have their natural widths, and its words wrap.
constexpr std::string_view kSentence = "a sentence typed into one cell of a long table, long enough to "
                                       "wrap in its column, and on past that for some words more";

/// As `typing_in_table`, for the keys of the sentence once its words no longer fit the column and wrap.
double typing_past_room(const std::string& base_document, const std::string& table)
{
    constexpr std::size_t kKeysBeforeTiming = kSentence.size() - kKeystrokesTimed;
    WholeApp program;
    open_in_a_cell(program, base_document, table);
    std::vector<double> samples;
    for (std::size_t key = 0; key < kSentence.size(); ++key) {
        const double milliseconds = timed_key(program, std::string(1, kSentence[key])).to_pixels;
        if (key >= kKeysBeforeTiming)
            samples.push_back(milliseconds);
        program.run_frames(2);
    }
    return median(std::move(samples));
}

/// Whether the caret's cell shows its text on more than one line.
bool caret_cell_wraps(WholeApp& program)
{
    const NodeId cell = program.pane().sel.active.node;
    std::optional<float> first_line;
    for (const PositionedGlyph& glyph : program.pane().layout.glyphs) {
        if (glyph.node != cell)
            continue;
        if (first_line && glyph.y != *first_line)
            return true;
        first_line = glyph.y;
    }
    return false;
}

/// The milliseconds from a key to its pixels for the first key of the sentence that takes the cell past its
/// column's room, at which its words first wrap.
double first_key_past_room(const std::string& base_document, const std::string& table)
{
    WholeApp program;
    open_in_a_cell(program, base_document, table);
    for (const char key : kSentence) {
        const double milliseconds = timed_key(program, std::string(1, key)).to_pixels;
        program.run_frames(2);
        if (caret_cell_wraps(program))
            return milliseconds;
    }
    throw std::runtime_error("the sentence fitted its column in " + table);
}

/// What the keys that move far or open the find bar take, from the key to its pixels, in milliseconds.
struct MovingKeys {
    double page_down = 0;
    double home = 0;
    double end = 0;
    double find_bar = 0;
    /// A step of the pointer resting on the text.
    double pointer = 0;
};

/// Opens the document after the small one that every measure starts with, and runs its first frames.
void open_after_base(WholeApp& program, const std::string& base_document, const std::string& document)
{
    program.open(base_document);
    program.open(document);
    program.run_frames(2);
}

constexpr int kMovesTimed = 3;
constexpr int kPageDownsInARow = 6;

/// The medians of several presses of each key in an open document, from its top; of Page Down, the slowest
/// of a few in a row.
MovingKeys moving_keys(const std::string& base_document, const std::string& document)
{
    WholeApp program;
    open_after_base(program, base_document, document);
    std::vector<double> page_down, end, home, find_bar, pointer;
    for (int round = 0; round < kMovesTimed; ++round) {
        pointer.push_back(program.pointer_step());
        // The band laid out around the view reaches past the first step or two.
        double slowest_page_down = 0;
        for (int step = 0; step < kPageDownsInARow; ++step)
            slowest_page_down = std::max(slowest_page_down, program.page_down().to_pixels);
        page_down.push_back(slowest_page_down);
        end.push_back(program.press_shown(SDLK_END, SDL_KMOD_CTRL).to_pixels);
        home.push_back(program.press_shown(SDLK_HOME, SDL_KMOD_CTRL).to_pixels);
        find_bar.push_back(program.press_shown(SDLK_F, SDL_KMOD_CTRL).to_pixels);
        program.press(SDLK_ESCAPE);
        program.run_frames(2);
    }
    return {median(page_down), median(home), median(end), median(find_bar), median(pointer)};
}

/// What keys that send the view down cost when they come two frames after the document opens, before the
/// rows of its tables have settled: the slowest from its key to its pixels in milliseconds, and the lines of
/// table cells that their layouts broke.
struct KeyBeforeSettling {
    double milliseconds = 0;
    std::size_t lines_broken = 0;
};

KeyBeforeSettling key_before_settling(const std::string& base_document, const std::string& document,
                                      bool page_down)
{
    WholeApp program;
    open_after_base(program, base_document, document);
    const LayoutWork before = program.app().layout.work();
    double slowest = 0;
    if (page_down)
        for (int step = 0; step < kPageDownsInARow; ++step)
            slowest = std::max(slowest, program.page_down().to_pixels);
    else
        slowest = program.press_shown(SDLK_END, SDL_KMOD_CTRL).to_pixels;
    const LayoutWork& after = program.app().layout.work();
    return {slowest, after.lines_broken_placing_cells + after.lines_broken_measuring_cells -
                         before.lines_broken_placing_cells - before.lines_broken_measuring_cells};
}

constexpr int kNarrowingKeysTimed = 5;

/// Shift+Up with the whole document selected from where the caret stands, as a person narrows a selection
/// of everything, whose text then becomes the primary selection and gives the status line its counts: the
/// median of a few keys, from the key to the end of the frame that takes it, for the selection is drawn
/// without a new layout.
double narrow_a_whole_selection(WholeApp& program)
{
    program.press(SDLK_END, SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
    program.run_frames(2);
    std::vector<double> samples;
    for (int key = 0; key < kNarrowingKeysTimed; ++key) {
        const Selection before = program.pane().sel;
        const auto start = BenchClock::now();
        program.press(SDLK_UP, SDL_KMOD_SHIFT);
        samples.push_back(milliseconds_since(start));
        if (program.pane().sel == before)
            throw std::runtime_error("Shift+Up left the selection as it was");
        program.run_frames(2);
    }
    return median(samples);
}

double narrowing_a_whole_selection(const std::string& base_document, const std::string& document)
{
    WholeApp program;
    open_after_base(program, base_document, document);
    return narrow_a_whole_selection(program);
}

/// What a selection of everything costs: narrowing it, then deleting it, and the memory of each.
struct SelectionEdits {
    double narrowing = 0;     ///< Shift+Up, key to the end of its frame, in milliseconds.
    double deleting = 0;      ///< Delete over all that Ctrl+Shift+A selects, the same.
    double opened_peak = 0;   ///< The highest resident memory above the base once the document is open, MB.
    double deleted_peak = 0;  ///< The same after the deletion and the frames after it.
};

/// Opens the document after the small one, as `open_after_base` does, and answers the resident memory of the
/// program with the small one alone, in megabytes.
double open_over_base(WholeApp& program, const std::string& base_document, const std::string& document)
{
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    program.open(document);
    program.run_frames(2);
    return base;
}

/// Delete, timed to the end of its frame. Kept out of line so that a profiler can be told to count it alone.
[[gnu::noinline]] double timed_deletion(WholeApp& program)
{
    const auto start = BenchClock::now();
    program.press(SDLK_DELETE);
    return milliseconds_since(start);
}

SelectionEdits selection_edits(const std::string& base_document, const std::string& document)
{
    WholeApp program;
    const double base = open_over_base(program, base_document, document);
    SelectionEdits edits{.opened_peak = own_megabytes("VmHWM") - base};
    edits.narrowing = narrow_a_whole_selection(program);
    program.press(SDLK_A, SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
    program.run_frames(2);
    if (program.pane().sel.empty())
        throw std::runtime_error("Ctrl+Shift+A selected nothing");
    edits.deleting = timed_deletion(program);
    const Document& doc = doc_of(program.app(), program.pane());
    const std::vector<NodeId> left = text_nodes(doc, doc.root);
    if (!program.pane().sel.empty() ||
        !std::ranges::all_of(left, [&](NodeId id) { return plain_text(doc, id).empty(); }))
        throw std::runtime_error("Delete left the selection's text");
    program.run_frames(2);
    edits.deleted_peak = own_megabytes("VmHWM") - base;
    return edits;
}

/// The text of a list of `count` items, of `count` items nested under a first, of `count` sections of a
/// heading and a paragraph each, or of two sections that hold `count` short paragraphs between them.
std::string list_items(std::size_t count, std::string_view indent)
{
    std::string text = indent.empty() ? "" : "- the first\n";
    for (std::size_t item = 0; item < count; ++item)
        text += std::string(indent) + "- item " + std::to_string(item) + "\n";
    return text;
}

std::string headed_sections(std::size_t count)
{
    std::string text;
    for (std::size_t section = 0; section < count; ++section)
        text += "# Heading " + std::to_string(section) + "\n\nA paragraph under it.\n\n";
    return text;
}

std::string two_sections(std::size_t count)
{
    const std::string half = short_paragraphs(count / 2, ParagraphFormat::Markdown);
    return "# The first\n\n" + half + "\n# The second\n\n" + half;
}

/// An edit of many blocks in the whole program: what the document it is made on holds, what is done before
/// it, and the keys of the edit itself.
struct BlockEdit {
    std::string_view name;
    std::string (*text)(std::size_t count);
    void (*before)(WholeApp& program);
    void (*edit)(WholeApp& program);
    bool undoes = true;  ///< Whether it is an edit that Ctrl+Z undoes, rather than a change of the view.
};

void select_everything(WholeApp& program)
{
    program.press(SDLK_A, SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
}

void to_the_top(WholeApp& program)
{
    program.press(SDLK_HOME, SDL_KMOD_CTRL);
}

std::string paragraphs_of(std::size_t count)
{
    return short_paragraphs(count, ParagraphFormat::Markdown);
}

const BlockEdit kBlockEdits[] = {
    {"Delete over all", paragraphs_of, select_everything, [](WholeApp& p) { p.press(SDLK_DELETE); }},
    {"Ctrl+X over all", paragraphs_of, select_everything,
     [](WholeApp& p) { p.press(SDLK_X, SDL_KMOD_CTRL); }},
    {"a letter over all", paragraphs_of, select_everything, [](WholeApp& p) { p.type_into_chrome("x"); }},
    {"Ctrl+V of a word over all", paragraphs_of,
     [](WholeApp& p) {
         SDL_SetClipboardText("pasted");
         select_everything(p);
     },
     [](WholeApp& p) { p.press(SDLK_V, SDL_KMOD_CTRL); }},
    {"Ctrl+V of all of it at its end", paragraphs_of,
     [](WholeApp& p) {
         select_everything(p);
         p.press(SDLK_C, SDL_KMOD_CTRL);
         p.press(SDLK_END, SDL_KMOD_CTRL);
     },
     [](WholeApp& p) { p.press(SDLK_V, SDL_KMOD_CTRL); }},
    {"Alt+Down, the first block", paragraphs_of, to_the_top,
     [](WholeApp& p) { p.press(SDLK_DOWN, SDL_KMOD_ALT); }},
    {"Alt+Shift+Down, a half section", two_sections, to_the_top,
     [](WholeApp& p) { p.press(SDLK_DOWN, SDL_KMOD_ALT | SDL_KMOD_SHIFT); }},
    {"Tab, the last list item", [](std::size_t count) { return list_items(count, ""); },
     [](WholeApp& p) { p.press(SDLK_END, SDL_KMOD_CTRL); }, [](WholeApp& p) { p.press(SDLK_TAB); }},
    {"Shift+Tab, the first nested item", [](std::size_t count) { return list_items(count, "  "); },
     [](WholeApp& p) {
         to_the_top(p);
         p.press(SDLK_DOWN);
     },
     [](WholeApp& p) { p.press(SDLK_TAB, SDL_KMOD_SHIFT); }},
    {"Ctrl+Shift+1, wrap in a section", paragraphs_of, to_the_top,
     [](WholeApp& p) { p.press(SDLK_1, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); }},
    {"Ctrl+D, the first block", paragraphs_of, to_the_top,
     [](WholeApp& p) { p.press(SDLK_D, SDL_KMOD_CTRL); }},
    {"replace all, a full stop", paragraphs_of,
     [](WholeApp& p) {
         p.press(SDLK_H, SDL_KMOD_CTRL);
         p.app().prompt.text = ".";
         p.app().prompt.replace = "!";
     },
     [](WholeApp& p) { p.press(SDLK_RETURN, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); }},
    {"fold all, then unfold all", headed_sections, to_the_top,
     [](WholeApp& p) { p.press(SDLK_LEFTBRACKET, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); }, false},
};

/// An edit, its undo and its redo, or for a fold all its unfold all, each timed from its key to the end
/// of the second frame after it, by which the view has answered it.
struct BlockEditTimes {
    double edit = 0;
    double undo = 0;
    double redo = 0;
};

[[gnu::noinline]] double timed_block_edit(WholeApp& program, const std::function<void()>& keys)
{
    const auto start = BenchClock::now();
    keys();
    program.run_frames(2);
    return milliseconds_since(start);
}

BlockEditTimes block_edit(const std::string& base_document, const std::string& document,
                          std::string_view name)
{
    const auto edit = std::ranges::find(kBlockEdits, name, &BlockEdit::name);
    if (edit == std::end(kBlockEdits))
        throw std::invalid_argument("no such edit: " + std::string(name));
    WholeApp program;
    open_after_base(program, base_document, document);
    edit->before(program);
    program.run_frames(2);
    const auto stamp = program.buffer().doc.stamp();
    BlockEditTimes times{.edit = timed_block_edit(program, [&] { edit->edit(program); })};
    if (!edit->undoes) {
        times.undo = timed_block_edit(
            program, [&] { program.press(SDLK_RIGHTBRACKET, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); });
        return times;
    }
    const auto edited = program.buffer().doc.stamp();
    if (edited == stamp || !program.can_undo())
        throw std::runtime_error(std::string(name) + " changed nothing");
    // The keys of an undo go to the document, not to a bar that an edit left open.
    if (program.app().prompt.kind != PromptKind::None) {
        program.press(SDLK_ESCAPE);
        program.run_frames(2);
    }
    times.undo = timed_block_edit(program, [&] { program.press(SDLK_Z, SDL_KMOD_CTRL); });
    const auto undone = program.buffer().doc.stamp();
    times.redo = timed_block_edit(program, [&] { program.press(SDLK_Z, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); });
    if (undone == edited || program.buffer().doc.stamp() == undone)
        throw std::runtime_error("Ctrl+Z or Ctrl+Shift+Z left the document as it was after " +
                                 std::string(name));
    return times;
}

/// Each edit of many blocks, with its undo and redo, at 20,000 and at 200,000 blocks, each in a process of
/// its own: ten times the blocks must cost not much more than ten times as much.
void measure_block_edits()
{
    constexpr double kMostGrowth = 15;
    const test::TempDir scratch;
    const std::string base = scratch.write("documents/base.md", "# A note\n\nA line or two.\n");
    std::printf(
        "%-34s  %s\n", "Many blocks, ms to the 2nd frame after",
        "20,000: edit  undo  redo   200,000: edit  undo  redo   growth: edit  undo  redo (at most 15)");
    for (const BlockEdit& edit : kBlockEdits) {
        std::optional<BlockEditTimes> at[2];
        for (const auto& [slot, count] :
             {std::pair{0, std::size_t{20'000}}, std::pair{1, std::size_t{200'000}}}) {
            const std::string path =
                scratch.write("documents/edited-" + std::to_string(count) + ".md", edit.text(count));
            if (const auto answer =
                    output_of_own_process({"--block-edit", base, path, std::string(edit.name)})) {
                BlockEditTimes read;
                if (std::sscanf(answer->c_str(), "%lf %lf %lf", &read.edit, &read.undo, &read.redo) == 3)
                    at[slot] = read;
            }
        }
        if (!at[0] || !at[1]) {
            std::printf("%-34s  failed\n", std::string(edit.name).c_str());
            continue;
        }
        const auto growth = [](double small, double large) {
            char text[32];
            std::snprintf(text, sizeof text, "%5.1f%s", small > 0 ? large / small : 0,
                          small > 0 && large / small > kMostGrowth ? "!" : " ");
            return std::string(text);
        };
        std::printf("%-34s  %12.1f %5.1f %5.1f  %14.1f %5.1f %5.1f  %13s %5s %5s\n",
                    std::string(edit.name).c_str(), at[0]->edit, at[0]->undo, at[0]->redo, at[1]->edit,
                    at[1]->undo, at[1]->redo, growth(at[0]->edit, at[1]->edit).c_str(),
                    growth(at[0]->undo, at[1]->undo).c_str(), growth(at[0]->redo, at[1]->redo).c_str());
    }
}

/// One key typed into the open find bar, timed to the frame that takes it. Kept out of line so that a
/// profiler can be told to count the keys alone.
[[gnu::noinline]] double timed_find_key(WholeApp& program, char key)
{
    const std::string wanted = program.app().prompt.text + key;
    const auto start = BenchClock::now();
    program.type_into_chrome(std::string(1, key));
    for (int frame = 0; program.app().prompt.text != wanted; ++frame) {
        if (frame == 100)
            throw std::runtime_error("the find bar did not take a key");
        program.run_frames();
    }
    return milliseconds_since(start);
}

/// A word typed into the find bar over a page: the slowest key and the median, in milliseconds from the key
/// to the frame that takes it, and the first key to the frame that shows its match and the count, which over
/// a long page waits for its text to be read.
struct FindKeys {
    double slowest = 0;
    double median = 0;
    double first_to_match = 0;
};

FindKeys finding(const std::string& base_document, const std::string& page)
{
    WholeApp program;
    program.open(base_document);
    program.open(page);
    program.press(SDLK_F, SDL_KMOD_CTRL);
    program.run_frames(2);
    std::vector<double> samples;
    double first_to_match = 0;
    for (const char key : kFindWord) {
        const auto start = BenchClock::now();
        samples.push_back(timed_find_key(program, key));
        for (int frame = 0; samples.size() == 1 && !find_settled(program.app()); ++frame) {
            if (frame == 100'000)
                throw std::runtime_error("the find bar did not search");
            program.run_frames();
        }
        if (samples.size() == 1)
            first_to_match = milliseconds_since(start);
        program.run_frames(2);
    }
    return {*std::ranges::max_element(samples), median(samples), first_to_match};
}

/// The find bar opened, and a word typed into it a key at a time.
void find_a_word(WholeApp& program)
{
    program.press(SDLK_F, SDL_KMOD_CTRL);
    program.run_frames(2);
    for (const char key : kPeakFindWord) {
        timed_find_key(program, key);
        program.run_frames(2);
    }
}

/// A person's pause between two letters, long enough for all that the program does once typing rests.
constexpr auto kPauseBetweenLetters = std::chrono::milliseconds(400);
/// A rest between two letters longer than the program keeps the room of a spent layout for the next.
constexpr auto kRestBetweenLetters = std::chrono::milliseconds(2000);
/// What `typed_after_pauses` waits after each letter: a pause, or in `--letters-after-rests` a rest.
std::chrono::milliseconds wait_after_letter = kPauseBetweenLetters;
constexpr int kLettersAfterPauses = 10;

/// Runs frames for `pause` as the program's own loop paces them: at the display's rate while something
/// moves, else asleep until the next change that it knows of. Gives the slowest of those frames, in
/// milliseconds: a frame that settles what the letters left, which a letter typed then waits behind.
double rest_as_the_loop_does(WholeApp& program, std::chrono::milliseconds pause)
{
    constexpr auto kDisplayPeriod = std::chrono::microseconds(16'667);
    const auto end = BenchClock::now() + pause;
    double slowest = 0;
    for (auto now = BenchClock::now(); now < end; now = BenchClock::now()) {
        program.run_frames();
        slowest =
            std::max(slowest, std::chrono::duration<double, std::milli>(BenchClock::now() - now).count());
        const int rest = time_to_next_frame(program.app(), now_ticks());
        const auto wait = rest == 0 ? kDisplayPeriod : std::chrono::microseconds(std::int64_t{rest} * 1000);
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(wait, end - BenchClock::now()));
    }
    return slowest;
}

/// Puts the caret at the start or the end of the document, in a cell in the middle of it, or at the end of
/// the text that `place` names after "at:".
void go_to_place(WholeApp& program, std::string_view place)
{
    if (place.starts_with("find:")) {
        // The find bar open on a word, and then a click in the document, whose letters the bar follows.
        const std::size_t end = place.find(':', 5);
        program.press(SDLK_F, SDL_KMOD_CTRL);
        program.run_frames(2);
        program.type_into_chrome(std::string(place.substr(5, end - 5)));
        program.run_frames(2);
        program.app().prompt.typing = false;
        program.app().key_focus = KeyFocus::Document;
        program.run_frames(2);
        place = place.substr(end + 1);
    }
    if (place.starts_with("outline:") || place.starts_with("outline-settled:")) {
        // The outline window open beside the view, as its command opens it; where asked, the frames then run
        // until the view no longer lays out again to measure what the step of its width estimated.
        program.command(UiCommand::ToggleOutline);
        program.run_frames(2);
        // Counted in frames rather than time, so that it settles alike under a profiler.
        const bool settled = place.starts_with("outline-settled:");
        constexpr int kMostSettlingFrames = 20'000;
        for (int frame = 0; settled && hands_on_little(program.app()) && frame < kMostSettlingFrames; ++frame)
            program.run_frames();
        if (settled && hands_on_little(program.app()))
            throw std::runtime_error("the view did not settle after the outline window opened");
        place = place.substr(place.find(':') + 1);
    }
    if (place.starts_with("bookmarks:")) {
        // The bookmarks panel open, its folders closed, and the keys then given back to the document, as a
        // click in it gives them.
        if (!toggle_tool_window(program.app(), WindowKind::Bookmarks))
            throw std::runtime_error("the bookmarks panel did not open");
        program.run_frames(2);
        return_keys_to_document(program.app());
        program.run_frames(2);
        if (program.app().key_focus != KeyFocus::Document)
            throw std::runtime_error("the bookmarks panel kept the keys");
        place = place.substr(10);
    }
    if (place.starts_with("backlinks:")) {
        // The caret put first, as the window lists the links to the label under it; then the window open
        // and the keys given back to the document.
        go_to_place(program, place.substr(10));
        program.run_frames(2);
        program.command(UiCommand::ToggleBacklinks);
        program.run_frames(2);
        return_keys_to_document(program.app());
        program.run_frames(2);
        if (program.app().backlinks.empty())
            throw std::runtime_error("the backlinks window lists no link");
        return;
    }
    if (place.starts_with("context:")) {
        // The caret put first; then the Context window open, and the pointer resting on the first link in
        // view, which the window shows.
        go_to_place(program, place.substr(8));
        program.run_frames(2);
        toggle_tool_window(program.app(), WindowKind::Context);
        program.run_frames(2);
        const Pane& pane = program.pane();
        const LayoutResult& layout = pane.layout;
        if (layout.link_runs.empty() || layout.link_runs.front().first >= layout.glyphs.size())
            throw std::runtime_error("no link in view to rest on");
        const PositionedGlyph* const link = &layout.glyphs[layout.link_runs.front().first];
        program.rest_pointer_at(
            static_cast<float>(pane.view_x + link->x + link->advance / 2),
            static_cast<float>(static_cast<double>(pane.view_y) + link->y - 4 - pane.scroll_y));
        program.run_frames(4);
        if (program.app().hover.link_href.empty())
            throw std::runtime_error("the pointer rests on no link");
        return;
    }
    if (place == "context-quote") {
        // A click on the first quote's arrow opens the Context window on the thread at its source; the caret
        // then goes into the quoted passage, whose letters the window follows, and the pointer rests on
        // nothing.
        // The quotes are found once the first counts of a long document, made apart, are in.
        if (!program.run_frames_until([&] { return program.buffer().first_counts == nullptr; }))
            throw std::runtime_error("the first counts did not end");
        Pane& pane = program.pane();
        const std::vector<QuoteLink>& links = view_quote_links(program.app(), pane);
        if (links.empty())
            throw std::runtime_error("no quote to show");
        const Caret quoted = links.front().quote_start;
        show_quote_in_context(program.app(), program.app().focus, 0);
        program.run_frames(2);
        focus_view(program.app(), program.app().focus);
        place_caret(pane, program.buffer().doc, quoted);
        scroll_caret_into_view(program.app(), pane);
        program.app().hover = {};
        program.run_frames(4);
        if (!program.app().context.quote_shown)
            throw std::runtime_error("the Context window shows no quote");
        return;
    }
    if (place.starts_with("link:")) {
        // A link within the page followed, as a click on it follows it, and the letters where it lands.
        if (!navigate_anchor_link(program.app(), program.app().focus, std::string(place.substr(5)), {}))
            throw std::runtime_error("the link names nothing: " + std::string(place.substr(5)));
        program.run_frames(2);
        return;
    }
    if (place.starts_with("paged:") || place.starts_with("paged2:")) {
        // Two pages side by side where asked, then F8, as a person turns the view to pages, and then the
        // place on them.
        if (place.starts_with("paged2:"))
            program.command(UiCommand::SetPageColumns, "2");
        program.press_shown(SDLK_F8);
        program.run_frames(2);
        place = place.substr(place.find(':') + 1);
    }
    if (place == "start" || place == "end") {
        program.press(place == "start" ? SDLK_HOME : SDLK_END, SDL_KMOD_CTRL);
        return;
    }
    if (place == "middle") {
        program.go_to_middle();
        return;
    }
    if (place == "middle-alone") {
        // The click in the middle, and then the Context window closed where the click, on a quote, opened it:
        // the letters as a person has them who writes with nothing over the view.
        program.go_to_middle();
        if (program.app().context.quote_shown)
            toggle_tool_window(program.app(), WindowKind::Context);
        program.run_frames(2);
        return;
    }
    if (place.starts_with("run:")) {
        // A share of the way into the longest run of any block, as a person clicks in a long link.
        const double share = std::stod(std::string(place.substr(4)));
        Document& doc = program.buffer().doc;
        Caret longest;
        std::size_t most = 0;
        for (NodeId id = 1; id < doc.next_id(); ++id) {
            const NodeView node = doc.get(id);
            for (std::uint32_t span = 0; node.id == id && span < node.spans.size(); ++span)
                if (const std::size_t bytes = node.spans[span].text.size(); bytes > most) {
                    most = bytes;
                    longest = {id, span,
                               static_cast<std::uint32_t>(
                                   static_cast<double>(node.spans[span].text.length()) * share)};
                }
        }
        if (most == 0)
            throw std::runtime_error("no run of text");
        place_caret(program.pane(), doc, longest);
        scroll_caret_into_view(program.app(), program.pane());
        program.run_frames(2);
        return;
    }
    if (place.starts_with("last:")) {
        // A share of the way into the last block of text, 0 to 1, as a person clicks in a long cell.
        const double share = std::stod(std::string(place.substr(5)));
        Document& doc = program.buffer().doc;
        for (NodeId id = doc.next_id(); id-- > 1;) {
            const NodeView node = doc.get(id);
            if (node.id != id || node.spans.size() != 1)
                continue;
            const auto length = static_cast<double>(utf8_length(node.spans.front().text.view()));
            place_caret(program.pane(), doc, {id, 0, static_cast<std::uint32_t>(length * share)});
            scroll_caret_into_view(program.app(), program.pane());
            program.run_frames(2);
            return;
        }
        throw std::runtime_error("no block of text");
    }
    if (!place.starts_with("at:"))
        throw std::invalid_argument("no such place: " + std::string(place));
    const std::string_view text = place.substr(3);
    Document& doc = program.buffer().doc;
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        if (node.id != id || node.spans.size() != 1 || node.spans.front().text.view() != text)
            continue;
        place_caret(program.pane(), doc, {id, 0, static_cast<std::uint32_t>(utf8_length(text))});
        scroll_caret_into_view(program.app(), program.pane());
        program.run_frames(2);
        return;
    }
    throw std::runtime_error("no block reads " + std::string(text));
}

/// A link within a page followed, and the frames after it until the program rests: the follow, and the
/// slowest of those frames, in milliseconds.
struct FollowedLink {
    double following = 0;
    double slowest_frame_after = 0;
};

FollowedLink following_link(const std::string& base_document, const std::string& document,
                            const std::string& href)
{
    WholeApp program;
    program.open(base_document);
    program.open(document);
    program.run_frames(10);
    FollowedLink times;
    const auto start = BenchClock::now();
    if (!navigate_anchor_link(program.app(), program.app().focus, href, {}))
        throw std::runtime_error("the link names nothing: " + href);
    times.following = milliseconds_since(start);
    constexpr int kFramesAfter = 20;
    for (int frame = 0; frame < kFramesAfter; ++frame) {
        const auto frame_start = BenchClock::now();
        program.run_frames();
        times.slowest_frame_after = std::max(times.slowest_frame_after, milliseconds_since(frame_start));
    }
    return times;
}

/// What letters typed after pauses take, in milliseconds.
struct LetterTimes {
    double first = 0;
    double slowest_after = 0;  ///< The slowest of the letters after the first.
    double median = 0;
};

/// From the key to its pixels, and to the end of its frame; and the peak of resident memory above the
/// program's base, in megabytes, once the document is open and once the letters are typed.
struct LettersAfterPauses {
    LetterTimes to_pixels;
    LetterTimes to_frame_end;
    double opened_peak = 0;
    double typed_peak = 0;
    /// The slowest frame of the pauses after the letters, such as one that settles what they left.
    double slowest_rest_frame = 0;
};

LetterTimes letter_times(const std::vector<double>& samples)
{
    return {.first = samples.front(),
            .slowest_after = *std::max_element(samples.begin() + 1, samples.end()),
            .median = median(samples)};
}

/// Where the other tile of a split stands while the letters go into the first: at the same place, or a share
/// of the way down the document.
void place_other_tile(WholeApp& program, std::string_view other)
{
    program.press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
    program.run_frames(2);
    App& app = program.app();
    const Pane& typed = app.panes[kMainView];
    Pane& shown = app.panes[kSplitView];
    if (other == "same")
        restore_position(app, shown, typed.sel, typed.scroll_y);
    else
        restore_position(app, shown, shown.sel, pane_max_scroll(app, shown) * std::stod(std::string(other)));
    focus_view(app, kMainView);
    program.run_frames(2);
}

/// Inputs given 0.4 s apart (or `wait_after_letter`), each by `input` with its number, into a program opened
/// and resting, whose resident memory before the document was `base`, with `halfway` done before the second
/// half of them; letters unless said otherwise.
LettersAfterPauses typed_after_pauses(WholeApp& program, double base, const std::function<void()>& halfway,
                                      const std::function<Shown(int)>& input = {})
{
    const double opened_peak = own_megabytes("VmHWM") - base;
    std::vector<double> to_pixels, to_frame_end;
    double slowest_rest_frame = 0;
    for (int letter = 0; letter < kLettersAfterPauses; ++letter) {
        if (letter == kLettersAfterPauses / 2)
            halfway();
        const Shown shown = input ? input(letter) : timed_key(program, "x");
        to_pixels.push_back(shown.to_pixels);
        to_frame_end.push_back(shown.to_frame_end);
        slowest_rest_frame = std::max(slowest_rest_frame, rest_as_the_loop_does(program, wait_after_letter));
    }
    return {.to_pixels = letter_times(to_pixels),
            .to_frame_end = letter_times(to_frame_end),
            .opened_peak = opened_peak,
            .typed_peak = own_megabytes("VmHWM") - base,
            .slowest_rest_frame = slowest_rest_frame};
}

/// A store that keeps annotation layers but no documents, so that an edit leaves the file open as it is,
/// as the program's shipped store does, rather than making a stored copy of it first.
class AnnotationStore : public test::MemoryDatabase {
public:
    std::optional<StoredDocument> import_stored_document(const DocumentImport&) override
    {
        return std::nullopt;
    }
};

/// Keeps `count` highlights in a new layer of the annotation store, each quoting the number of a paragraph
/// of the document at `path`, written by `numbered_paragraphs`, spread evenly through its `paragraphs`; and
/// shows the layer, as the annotation commands leave one that they have added to.
void keep_quoting_highlights(WholeApp& program, const std::string& path, std::size_t count,
                             std::size_t paragraphs)
{
    std::optional<AnnotationLayer> layer = create_annotation_layer(kLocalScope, "Quotes");
    if (!layer)
        throw std::runtime_error("the annotation store kept no layer");
    char quote[32];
    for (std::size_t each = 0; each < count; ++each) {
        std::snprintf(quote, sizeof quote, "w%07zu", each * paragraphs / count);
        const Annotation highlight{
            .id = new_annotation_id(),
            .motivation = std::string(kHighlightMotivation),
            .body = {},
            .reserved = {},
            .targets = {{.source = path, .version = {}, .locator = path + "#text:" + quote}}};
        layer->annotations.push_back(highlight);
    }
    // Kept at once, as a layer read from the store is, rather than a revision of it for each highlight.
    if (!save_annotation_layer(*layer))
        throw std::runtime_error("the annotation store kept no highlights");
    App& app = program.app();
    app.active_annotation_layer = layer->id;
    app.annotation_layers.push_back(std::move(*layer));
    ++app.annotation_generation;
}

/// Letters typed 0.4 s apart at the start or the end of a document, with the frames of each pause run as
/// the program's loop runs them; with `other`, while the other tile of a split shows the document there;
/// with `highlights`, beside that many kept in the annotation store (`keep_quoting_highlights`).
LettersAfterPauses letters_after_pauses(const std::string& base_document, const std::string& document,
                                        std::string_view place, std::string_view other = {},
                                        const std::string& bookmarks = {}, std::size_t highlights = 0)
{
    std::optional<test::ScopedDatabase<AnnotationStore>> store;
    if (highlights > 0)
        store.emplace();
    // Letters at one place and then at another: "FIRST then SECOND".
    std::string_view then;
    if (const std::size_t split = place.find(" then "); split != std::string_view::npos) {
        then = place.substr(split + 6);
        place = place.substr(0, split);
    }
    WholeApp program;
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    if (!bookmarks.empty())
        test::write_test_file(program.dirs.path("state/bookmarks"), test::read_test_file(bookmarks));
    program.open(document);
    program.run_frames(2);
    if (highlights > 0) {
        keep_quoting_highlights(program, program.buffer().path, highlights,
                                program.buffer().doc.get(program.buffer().doc.root).children.size());
        program.run_frames(2);
        if (program.pane().annotation_marks.marks.size() != highlights)
            throw std::runtime_error("the highlights marked no passages of the page");
        // With a store, the first edit of a file makes its stored copy, which the highlights have no part
        // in: it is made before the letters are timed.
        program.type_into_chrome("x");
        program.press(SDLK_BACKSPACE);
        program.run_frames(2);
    }
    go_to_place(program, place);
    if (!other.empty())
        place_other_tile(program, other);
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    // Where a second place follows the first, half the letters go there.
    LettersAfterPauses letters = typed_after_pauses(program, base, [&] {
        if (then.empty())
            return;
        go_to_place(program, then);
        rest_as_the_loop_does(program, kPauseBetweenLetters);
    });
    if (highlights > 0 && program.pane().annotation_marks.marks.size() != highlights)
        throw std::runtime_error("the highlights were not all marked after the letters");
    return letters;
}

/// Opens the bookmarks of that file in their panel, beside a small document, and gives its filter the keys;
/// tells the memory taken before the bookmarks were read.
double focus_bookmarks_filter(WholeApp& program, const std::string& base_document,
                              const std::string& bookmarks)
{
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    test::write_test_file(program.dirs.path("state/bookmarks"), test::read_test_file(bookmarks));
    program.open(base_document);
    program.run_frames(2);
    if (!toggle_tool_window(program.app(), WindowKind::Bookmarks))
        throw std::runtime_error("the bookmarks panel did not open");
    program.run_frames(4);
    // The filter stands at the right of the panel's first rows: the first row down whose click takes the
    // keys into a field is it.
    Rect panel;
    place_panel(program.app(), WindowKind::Bookmarks, panel);
    bool focused = false;
    for (int y = panel.y + 4; y < panel.y + 160 && !focused; y += 4) {
        program.click(static_cast<float>(panel.x + panel.w - 24), static_cast<float>(y));
        program.run_frames(3);
        focused = ImGui::GetIO().WantTextInput;
    }
    if (!focused)
        throw std::runtime_error("the bookmarks panel's filter took no keys");
    if (program.app().bookmarks.empty())
        throw std::runtime_error("no bookmarks were read from " + bookmarks);
    return base;
}

/// The letters of "page/12345" typed 0.4 s apart into the bookmarks panel's filter, on a small document
/// beside the bookmarks of that file: the first letter lists nearly every bookmark, and each after it fewer.
LettersAfterPauses letters_in_bookmarks_filter(const std::string& base_document, const std::string& bookmarks)
{
    WholeApp program;
    const double base = focus_bookmarks_filter(program, base_document, bookmarks);
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    static constexpr std::string_view kFilter = "page/12345";
    return typed_after_pauses(
        program, base, [] {},
        [&](int letter) {
            // The list below the field is drawn in the frame that takes the letter in, the view left as it
            // was.
            return timed_key_into_chrome(
                program, std::string(1, kFilter[static_cast<std::size_t>(letter) % kFilter.size()]));
        });
}

/// The frames after the bookmarks panel's list is scrolled to its end, as a drag of its scroll bar does.
struct ListJump {
    double first_frame = 0;  ///< In milliseconds.
    double to_settle = 0;    ///< Until the list asks for no more frames and shows its end.
    double slowest_frame = 0;
    std::size_t frames = 0;
};

/// The bookmarks panel filtered by "p", which nearly every bookmark holds, and, once it has settled, its list
/// scrolled to the end, with the frames after it run as the program's loop runs them.
ListJump bookmarks_list_to_end(const std::string& base_document, const std::string& bookmarks)
{
    constexpr auto kDisplayPeriod = std::chrono::microseconds(16'667);
    constexpr auto kLongest = std::chrono::seconds(20);
    WholeApp program;
    focus_bookmarks_filter(program, base_document, bookmarks);
    program.type_into_chrome("p");
    const auto settled = [&] {
        return program.app().ui && !program.app().ui->settling() &&
               time_to_next_frame(program.app(), now_ticks()) > 0;
    };
    const auto typed = BenchClock::now();
    while (!settled() && BenchClock::now() - typed < kLongest)
        rest_as_the_loop_does(program, std::chrono::milliseconds(100));
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).find("##bookmarks_list") != std::string_view::npos &&
            window->Active)
            list = window;
    if (!list)
        throw std::runtime_error("the bookmarks panel shows no list");
    ImGui::SetScrollY(list, 1e9f);
    ListJump jump;
    const auto start = BenchClock::now();
    do {
        const auto now = BenchClock::now();
        program.run_frames();
        const double took = milliseconds_since(now);
        jump.first_frame = jump.frames == 0 ? took : jump.first_frame;
        jump.slowest_frame = std::max(jump.slowest_frame, took);
        ++jump.frames;
        jump.to_settle = milliseconds_since(start);
        if (program.app().ui->settling())
            std::this_thread::sleep_for(kDisplayPeriod);
    } while (program.app().ui->settling() && BenchClock::now() - start < kLongest);
    if (list->Scroll.y < list->ScrollMax.y)
        throw std::runtime_error("the bookmarks list did not reach its end");
    return jump;
}

/// The frames after letters that leave rows of a long table out, until those rows are settled.
struct SettledRows {
    std::size_t frames = 0;
    double to_settle = 0;  ///< In milliseconds, from the last letter's pause on.
    double slowest_frame = 0;
    /// Of those frames, the median and the one that 95 in a hundred are no slower than: on a busy machine
    /// the slowest is often one that waited for a core.
    double median_frame = 0;
    double frame_95 = 0;
    double typed_peak = 0;
};

/// Letters 0.4 s apart at `place`, as `letters_after_pauses` types them; then the frames, each as the loop
/// runs them, until the view leaves no rows out, or 20 s have gone by.
SettledRows settled_after_letters(const std::string& base_document, const std::string& document,
                                  std::string_view place)
{
    constexpr auto kDisplayPeriod = std::chrono::microseconds(16'667);
    constexpr auto kLongest = std::chrono::seconds(20);
    WholeApp program;
    const double base = open_over_base(program, base_document, document);
    go_to_place(program, place);
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    typed_after_pauses(program, base, [] {});
    SettledRows settled;
    std::vector<double> frames;
    const auto start = BenchClock::now();
    while (program.pane().layout.rows_left_out && BenchClock::now() - start < kLongest) {
        const auto now = BenchClock::now();
        program.run_frames();
        ++settled.frames;
        frames.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - now).count());
        settled.slowest_frame = std::max(settled.slowest_frame, frames.back());
        const int rest = time_to_next_frame(program.app(), now_ticks());
        std::this_thread::sleep_for(rest == 0 ? kDisplayPeriod
                                              : std::chrono::microseconds(std::int64_t{rest} * 1000));
    }
    settled.to_settle = std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
    if (program.pane().layout.rows_left_out)
        throw std::runtime_error("the rows were not settled");
    settled.typed_peak = own_megabytes("VmHWM") - base;
    if (!frames.empty()) {
        settled.median_frame = median(frames);
        std::ranges::sort(frames);
        settled.frame_95 = frames[frames.size() * 95 / 100];
    }
    return settled;
}

/// How many lines of the caret's block are shown: in pages the view's height stays the height of its pages
/// where a line is added, so a line added is told by the block's own lines.
std::size_t lines_of_caret_block(WholeApp& program)
{
    const NodeId block = program.pane().sel.active.node;
    std::vector<double> lines;
    for (const PositionedGlyph& glyph : program.pane().layout.glyphs)
        if (glyph.node == block && (lines.empty() || glyph.y != lines.back()))
            lines.push_back(glyph.y);
    std::ranges::sort(lines);
    return static_cast<std::size_t>(std::ranges::unique(lines).begin() - lines.begin());
}

/// A line taken away and brought back by turns, 0.4 s apart, at a place as `letters_after_pauses` takes it:
/// letters are typed there until one makes its block a line higher, and then Backspace and that letter
/// again, each of which moves every block below.
LettersAfterPauses lines_moved_after_pauses(const std::string& base_document, const std::string& document,
                                            std::string_view place)
{
    // More letters than any line of a view holds.
    constexpr int kMostLetters = 400;
    WholeApp program;
    const double base = open_over_base(program, base_document, document);
    go_to_place(program, place);
    const double height = program.pane().layout.height;
    const std::size_t lines = lines_of_caret_block(program);
    for (int letter = 0; program.pane().layout.height == height && lines_of_caret_block(program) == lines;
         ++letter) {
        if (letter == kMostLetters)
            throw std::runtime_error("no letter made the block a line higher");
        timed_key(program, "x");
    }
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    return typed_after_pauses(
        program, base, [] {},
        [&](int input) {
            const double before = program.pane().layout.height;
            const std::size_t lines_before = lines_of_caret_block(program);
            const Shown shown =
                input % 2 == 0 ? program.press_shown(SDLK_BACKSPACE) : timed_key(program, "x");
            if (program.pane().layout.height == before && lines_of_caret_block(program) == lines_before)
                throw std::runtime_error("an input moved none of the blocks below it");
            return shown;
        });
}

LettersAfterPauses items_after_pauses(const std::string& base_document, const std::string& document,
                                      std::string_view place)
{
    WholeApp program;
    const double base = open_over_base(program, base_document, document);
    go_to_place(program, place);
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    const NodeId parent = program.buffer().doc.get(program.pane().sel.active.node).parent;
    const auto blocks = [&] { return program.buffer().doc.get(parent).children.size(); };
    return typed_after_pauses(
        program, base, [] {},
        [&](int input) {
            const std::size_t before = blocks();
            const Shown shown = timed_key_press(program, input % 2 == 0 ? SDLK_RETURN : SDLK_BACKSPACE);
            if (blocks() == before)
                throw std::runtime_error("an input made or took away no block beside the caret's");
            return shown;
        });
}

/// What steps of the window's width cost a view.
struct ResizeSteps {
    double median = 0;  ///< To the pixels, in milliseconds.
    double slowest = 0;
    double at_rest = 0;  ///< Megabytes above the base before the first step.
    double peak = 0;     ///< Of the process while stepping, above the base.
    /// The slowest frame of the pauses after the steps, in milliseconds: the work the program does once the
    /// edge rests, which a step made then waits behind.
    double slowest_rest = 0;
    /// Of those pauses, the most frames that laid the views out again before they rested, and the longest
    /// time from a pause's start until they did, in milliseconds.
    int settling_frames = 0;
    double to_settle = 0;
    /// A letter typed after a step, once the pause's frames have begun to measure what the step estimated:
    /// to its pixels, in milliseconds, and whether the views were still measuring when it came (else the
    /// measuring took one frame, before the letter).
    double letter_while_settling = 0;
    bool letter_came_while_settling = false;
    /// Of the long rest after that letter: the frames that laid the views out again, the time until they
    /// rested (0 where they did not within it) and the slowest frame, in milliseconds.
    int rest_frames = 0;
    double rest_to_settle = 0;
    double rest_slowest = 0;
};

/// What the frames of a pause after a step did.
struct PauseFrames {
    double slowest = 0;    ///< In milliseconds.
    int laying_out = 0;    ///< The frames that laid out again views that had work left after a pause.
    double to_settle = 0;  ///< From the pause's start to the end of the last of those, in milliseconds.
};

/// Runs frames for `pause` as the program's loop paces them, as `rest_as_the_loop_does` does, and tells
/// what they did until the views rested.
PauseFrames rest_watching_layouts(WholeApp& program, std::chrono::milliseconds pause)
{
    constexpr auto kDisplayPeriod = std::chrono::microseconds(16'667);
    const auto start = BenchClock::now();
    const auto end = start + pause;
    PauseFrames frames;
    const auto generations = [&program] {
        const App& app = program.app();
        return app.panes[kMainView].layout.generation + app.panes[kSplitView].layout.generation;
    };
    for (auto now = start; now < end; now = BenchClock::now()) {
        const bool waiting = hands_on_little(program.app());
        const std::uint64_t before = generations();
        program.run_frames();
        const auto after = BenchClock::now();
        frames.slowest =
            std::max(frames.slowest, std::chrono::duration<double, std::milli>(after - now).count());
        if (waiting && !hands_on_little(program.app()))
            frames.to_settle = std::chrono::duration<double, std::milli>(after - start).count();
        frames.laying_out += waiting && generations() != before ? 1 : 0;
        const int rest = time_to_next_frame(program.app(), now_ticks());
        const auto wait = rest == 0 ? kDisplayPeriod : std::chrono::microseconds(std::int64_t{rest} * 1000);
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(wait, end - BenchClock::now()));
    }
    return frames;
}

/// Runs frames as the program's loop paces them until one has laid the views out again after a pause, so
/// that a key then comes while the views measure what a step left, where they take more than a frame. A
/// view that the step's own frame laid out whole leaves nothing to measure: the key then comes after the
/// patience, and the figures say it came once the views had settled.
void rest_until_measuring(WholeApp& program)
{
    constexpr auto kDisplayPeriod = std::chrono::microseconds(16'667);
    constexpr auto kPatience = std::chrono::seconds(2);
    for (const auto end = BenchClock::now() + kPatience; BenchClock::now() < end;) {
        const bool laying_out = hands_on_little(program.app());
        program.run_frames();
        if (laying_out)
            return;
        std::this_thread::sleep_for(kDisplayPeriod);
    }
}

constexpr int kResizeSteps = 8;
constexpr int kResizeStepPixels = 8;

/// Steps of the window's width, as a person dragging its edge makes them: narrower for the first half, then
/// back, a pause after each; in pages (`paged`) or not, beside a split (`-split`) or alone.
ResizeSteps resizes_after_pauses(const std::string& base_document, const std::string& document,
                                 std::string_view mode)
{
    WholeApp program;
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    program.open(document);
    program.run_frames(2);
    if (mode.ends_with("-split")) {
        program.press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
        program.run_frames(2);
    }
    if (mode.starts_with("paged")) {
        program.press(SDLK_F8);
        program.run_frames(2);
        if (!program.pane().paged_live)
            throw std::runtime_error("F8 did not turn the view to pages");
    }
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    ResizeSteps steps{.at_rest = own_megabytes("VmRSS") - base};
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(program.app().window, &width, &height);
    std::vector<double> samples;
    for (int step = 0; step < kResizeSteps; ++step) {
        width += step < kResizeSteps / 2 ? -kResizeStepPixels : kResizeStepPixels;
        samples.push_back(timed_resize(program, width, height).to_pixels);
        const PauseFrames pause = rest_watching_layouts(program, kPauseBetweenLetters);
        steps.slowest_rest = std::max(steps.slowest_rest, pause.slowest);
        steps.settling_frames = std::max(steps.settling_frames, pause.laying_out);
        steps.to_settle = std::max(steps.to_settle, pause.to_settle);
    }
    steps.median = median(samples);
    steps.slowest = *std::ranges::max_element(samples);
    steps.peak = own_megabytes("VmHWM") - base;
    // A step more, and a letter typed once its pause's measuring has begun.
    timed_resize(program, width - kResizeStepPixels, height);
    rest_until_measuring(program);
    steps.letter_came_while_settling = hands_on_little(program.app());
    steps.letter_while_settling = timed_key(program, "x").to_pixels;
    // And then a rest long enough for all of the measuring.
    constexpr auto kLongRest = std::chrono::seconds(3);
    const PauseFrames rest = rest_watching_layouts(program, kLongRest);
    steps.rest_frames = rest.laying_out;
    steps.rest_to_settle = rest.to_settle;
    steps.rest_slowest = rest.slowest;
    return steps;
}

/// Letters 0.4 s apart in compare mode, the first half in the main tile's document and the rest in the
/// other's, each at `place` in its tile, with the marks of the difference found again after each.
LettersAfterPauses letters_in_compare(const std::string& base_document, const std::string& document,
                                      const std::string& other, std::string_view place)
{
    WholeApp program;
    program.open(base_document);
    program.run_frames(10);
    const double base = own_megabytes("VmRSS");
    program.open_side_by_side(document, other);
    program.press(SDLK_D, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT));
    program.run_frames(2);
    if (!program.app().tile_compare)
        throw std::runtime_error("compare mode did not start");
    go_to_place(program, place);
    rest_as_the_loop_does(program, kPauseBetweenLetters);
    return typed_after_pauses(program, base, [&] {
        focus_view(program.app(), kSplitView);
        go_to_place(program, place);
        rest_as_the_loop_does(program, kPauseBetweenLetters);
    });
}

/// Letters at a place until the one at which the letters' times grew, then a Backspace and that letter again
/// and again, after pauses: the slowest and the median of those, to their pixels.
std::pair<double, double> across_room(const std::string& base_document, const std::string& document,
                                      std::string_view place, int letters, int times)
{
    WholeApp program;
    program.open(base_document);
    program.open(document);
    program.run_frames(2);
    go_to_place(program, place);
    program.run_frames(2);
    for (int letter = 0; letter < letters; ++letter) {
        timed_key(program, "x");
        program.run_frames(2);
    }
    std::vector<double> samples;
    for (int time = 0; time < times; ++time) {
        rest_as_the_loop_does(program, kPauseBetweenLetters);
        samples.push_back(program.press_shown(SDLK_BACKSPACE).to_pixels);
        rest_as_the_loop_does(program, kPauseBetweenLetters);
        samples.push_back(timed_key(program, "x").to_pixels);
    }
    return {*std::ranges::max_element(samples), median(samples)};
}

/// The figures of the one input named on a measuring process's command line.
OpeningFigures measure_one(std::string_view measure, const std::string& base, const std::string& input)
{
    if (measure == "--opening")
        return open_in_this_process(base, input);
    if (measure == "--finding-peak")
        return open_in_this_process(base, input, find_a_word);
    if (measure == "--paging")
        return turn_to_pages(base, input);
    if (measure == "--bookmarks")
        return start_with_bookmarks(base, input);
    if (measure == "--bookmarks-panel")
        return start_with_bookmarks(base, input, true);
    throw std::invalid_argument("no such measure: " + std::string(measure));
}

void print_figures(const OpeningFigures& figures)
{
    std::printf("%f %f %f %f\n", figures.seconds, figures.peak, figures.frame, figures.whole);
}

struct LargeRow {
    std::string name;
    std::optional<OpeningFigures> figures;
    double start_target = kStartTarget;
    std::optional<double> peak_target{};  ///< In megabytes.
};

struct TypingRow {
    std::string name;
    std::optional<double> milliseconds;
};

struct MovingRow {
    std::string name;
    std::optional<MovingKeys> keys;
};

struct PausedLettersRow {
    std::string name;
    std::optional<LettersAfterPauses> letters;
};

struct FindingRow {
    std::string name;
    std::optional<FindKeys> milliseconds;
};

struct SelectionRow {
    std::string name;
    std::optional<SelectionEdits> edits;
};

struct LargeFigures {
    std::vector<LargeRow> opening;
    std::vector<SelectionRow> selections;
    std::vector<TypingRow> typing;
    std::vector<MovingRow> moving;
    std::vector<PausedLettersRow> paused;
    std::vector<FindingRow> finding;
};

/// A figure beside its target, marked when it is above it.
std::string against(double figure, const std::optional<double>& target)
{
    char cell[64];
    if (target)
        std::snprintf(cell, sizeof cell, "%9.2f%s %8.2f", figure, figure > *target ? "*" : " ", *target);
    else
        std::snprintf(cell, sizeof cell, "%9.2f  %8s", figure, "");
    return cell;
}

/// The shapes of the tables that letters are typed into after pauses, in each of their places.
std::vector<test::TableShape> typed_table_shapes()
{
    std::vector<test::TableShape> shapes = {test::reference_shape(100'000),  test::reference_shape(50'000),
                                            test::reference_shape(10'000),   test::long_names_shape(100'000),
                                            test::identifiers_shape(20'000), test::table_shape(11, 80'000),
                                            test::mixed_runs_shape(80'000)};
    // Of 3 to 8 columns and then 2, as the seeds give them.
    for (const auto& [seed, rows] :
         {std::pair{1, 1'000}, std::pair{2, 5'000}, std::pair{3, 20'000}, std::pair{4, 50'000},
          std::pair{5, 100'000}, std::pair{6, 100'000}, std::pair{7, 100'000}})
        shapes.push_back(test::table_shape(seed, rows));
    return shapes;
}

std::string shape_name(const test::TableShape& shape)
{
    char name[96];
    if (shape.mixed_runs)
        std::snprintf(name, sizeof name, "%zu cols, %zu rows, code and links among words", shape.columns,
                      shape.rows);
    else if (shape.long_word_column)
        std::snprintf(name, sizeof name, "%zu cols, %zu rows, %zu letters in col %zu", shape.columns,
                      shape.rows, shape.long_word_letters, *shape.long_word_column);
    else
        std::snprintf(name, sizeof name, "%s%zu cols, %zu rows%s%s", shape.seed == 0 ? "reference, " : "",
                      shape.columns, shape.rows, shape.wide_first ? ", wide 1st" : "",
                      shape.wide_last ? ", wide last" : "");
    return name;
}

/// A paragraph of many inline formulas and one long display formula, each at three sizes.
struct FormulaInput {
    const char* name;
    const char* file_name;
    std::size_t inline_count = 0;  ///< Nought for a display formula.
    std::size_t display_bytes = 0;
    std::size_t sum_terms = 0;  ///< Of a display formula that sums so many terms, rather than a long one.
    std::string (*make)() = nullptr;  ///< Of any other shape.
};

constexpr FormulaInput kFormulaInputs[] = {
    {"10,000 inline formulas in one paragraph", "inline-10000.md", 10'000},
    {"100,000 inline formulas in one paragraph", "inline-100000.md", 100'000},
    {"1 million inline formulas in one paragraph", "inline-1000000.md", 1'000'000},
    {"1 million inline formulas of one width in one paragraph", "inline-one-width.md", 0, 0, 0,
     [] { return inline_formulas_of_one_width(1'000'000); }},
    {"one display formula, 0.5 MB", "display-half.md", 0, kMegabyte / 2},
    {"one display formula, 1 MB", "display-1.md", 0, kMegabyte},
    {"one display formula, 5 MB", "display-5.md", 0, 5 * kMegabyte},
    {"a display sum of 100,000 terms", "display-sum.md", 0, 0, 100'000},
    {"one display formula, 2 MB", "display-2.md", 0, 2 * kMegabyte},
    {"a display sum of 10,000 terms", "display-sum-10000.md", 0, 0, 10'000},
    {"display fractions, 1 MB", "display-fractions.md", 0, 0, 0,
     [] { return long_display_of(R"(\frac{a}{b})", kMegabyte); }},
    {"display nested scripts, 1 MB", "display-nested.md", 0, 0, 0,
     [] { return long_display_of("x^{y^{z_{k}}}", kMegabyte); }},
    {"two formulas in each of 100,000 paragraphs", "formula-paragraphs.md", 0, 0, 0,
     [] { return formula_paragraphs(100'000); }},
};

std::string formula_text(const FormulaInput& input)
{
    if (input.make)
        return input.make();
    if (input.sum_terms > 0)
        return long_display_sum(input.sum_terms);
    return input.inline_count > 0 ? inline_formulas(input.inline_count)
                                  : long_display_formula(input.display_bytes);
}

void write_formulas(const test::TempDir& scratch)
{
    for (const FormulaInput& input : kFormulaInputs)
        if (!std::filesystem::exists(scratch.path() + "/documents/" + input.file_name))
            scratch.write(std::string("documents/") + input.file_name, formula_text(input));
}

/// Paragraphs of ten footnote references each, and then the notes, `notes` of them.
std::string footnoted_paragraphs(std::size_t notes)
{
    std::string text;
    for (std::size_t paragraph = 0; paragraph < notes / 10; ++paragraph) {
        text += "Paragraph " + std::to_string(paragraph);
        for (std::size_t k = 0; k < 10; ++k)
            text += " with a word[^n" + std::to_string(paragraph * 10 + k) + "]";
        text += ".\n\n";
    }
    for (std::size_t note = 0; note < notes; ++note)
        text += "[^n" + std::to_string(note) + "]: The note numbered " + std::to_string(note) + ".\n\n";
    return text;
}

/// What the pictures of a run are.
enum class RunPictures { Missing, Present, Captioned };

/// The pictures that a run of present ones shows, of a few sizes, each named by its number.
constexpr int kPictureFiles = 16;

/// A BMP of `width` by `height` pixels of one colour.
std::string plain_bmp(int width, int height, unsigned char shade)
{
    const auto le = [](std::string& bytes, std::uint32_t value, int size) {
        for (int byte = 0; byte < size; ++byte)
            bytes += static_cast<char>(value >> (8 * byte) & 0xFF);
    };
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
    std::string bmp = "BM";
    le(bmp, 54 + pixels, 4);
    le(bmp, 0, 4);
    le(bmp, 54, 4);
    le(bmp, 40, 4);
    le(bmp, static_cast<std::uint32_t>(width), 4);
    le(bmp, static_cast<std::uint32_t>(height), 4);
    le(bmp, 1, 2);
    le(bmp, 24, 2);
    for (int field = 0; field < 6; ++field)
        le(bmp, 0, 4);
    std::string line(row, static_cast<char>(shade));
    for (int y = 0; y < height; ++y)
        bmp += line;
    return bmp;
}

void write_picture_files(const test::TempDir& scratch)
{
    for (int file = 0; file < kPictureFiles; ++file)
        scratch.write(
            "documents/pictures/" + std::to_string(file) + ".bmp",
            plain_bmp(60 + file % 4 * 50, 40 + file % 5 * 30, static_cast<unsigned char>(16 * file)));
}

/// A run of pictures, one to a block, between a paragraph above and one below: pictures whose files are
/// missing, pictures of a few files, or figures of those with a caption each.
std::string run_of_pictures(std::size_t pictures, RunPictures kind)
{
    std::string text = "A paragraph above the pictures.\n\n";
    for (std::size_t picture = 0; picture < pictures; ++picture) {
        const std::string number = std::to_string(picture);
        if (kind == RunPictures::Missing) {
            text += "![picture " + number + "](missing/" + number + ".png)\n\n";
            continue;
        }
        const std::string image =
            "![picture " + number + "](pictures/" + std::to_string(picture % kPictureFiles) + ".bmp)\n";
        text += kind == RunPictures::Present ? image + "\n"
                                             : ":::figure\n" + image + "Caption " + number + "\n:::\n\n";
    }
    return text + "A paragraph below them.\n";
}

/// The letters after pauses in one file, measured in a process of its own, as a row of the table.
void add_paused_letters(const test::TempDir& scratch, const std::string& base, LargeFigures& figures,
                        std::string name, const std::string& file_name, const std::string& place,
                        const std::string& other = {}, const std::string& bookmarks = {})
{
    std::optional<LettersAfterPauses> letters;
    const std::string path = scratch.path() + "/documents/" + file_name;
    std::vector<std::string> arguments = {"--letters-after-pauses", base, path, place};
    if (other == "bookmarks filter")
        arguments = {"--letters-in-bookmarks-filter", base, bookmarks};
    else if (!bookmarks.empty())
        arguments = {"--letters-beside-bookmarks", base, path, bookmarks, place};
    else if (other.starts_with("annotations:"))
        arguments = {"--letters-beside-annotations", base, path, other.substr(12), place};
    else if (other == "lines")
        arguments = {"--lines-moved-after-pauses", base, path, place};
    else if (other.starts_with("compare:"))
        arguments = {"--letters-in-compare", base, path, scratch.path() + "/documents/" + other.substr(8),
                     place};
    else if (!other.empty())
        arguments.push_back(other);
    if (const auto answer = output_of_own_process(arguments)) {
        LettersAfterPauses read;
        LetterTimes& pixels = read.to_pixels;
        LetterTimes& frame_end = read.to_frame_end;
        if (std::sscanf(answer->c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &pixels.first,
                        &pixels.slowest_after, &pixels.median, &frame_end.first, &frame_end.slowest_after,
                        &frame_end.median, &read.opened_peak, &read.typed_peak,
                        &read.slowest_rest_frame) == 9)
            letters = read;
    }
    figures.paused.push_back({std::move(name), letters});
}

/// One paragraph of inline formulas x_{0}, x_{1} and on, between single spaces, of about `bytes` bytes.
std::string numbered_formulas(std::size_t bytes)
{
    std::string text;
    for (std::size_t number = 0; text.size() < bytes; ++number)
        text += (number > 0 ? " $x_{" : "$x_{") + std::to_string(number) + "}$";
    return text + "\n";
}

/// Letters in one long run of a style, alone or among prose, of script set as one word, of characters that
/// take no room or sit on others, of marks that open a run and never close it, of text that repeats, and of
/// formulas one after another, at 1, 3 and 10 MB each.
void measure_long_runs(const test::TempDir& scratch, const std::string& base, LargeFigures& figures)
{
    for (const auto& [size, bytes] : {std::pair{"1 MB", kMegabyte}, std::pair{"3 MB", 3 * kMegabyte},
                                      std::pair{"10 MB", 10 * kMegabyte}}) {
        const auto label = [&](std::string_view what) { return std::string(what) + ", " + size; };
        const auto place_name = [](const std::string& place) -> std::string {
            if (place == "run:0.5")
                return "in its middle";
            if (place == "run:1")
                return "at its end";
            if (place == "run:0")
                return "at its start";
            if (place == "at:a cell")
                return "in the short cell";
            return "at the " + place;
        };
        const std::string stem = "run-" + std::to_string(bytes / kMegabyte) + "-";
        for (const auto& [what, file_name, text, places] :
             {std::tuple{"one link", "link.md", styled_run(bytes, "[", "](https://example.org/)"),
                         std::vector<std::string>{"run:0.5", "run:1"}},
              std::tuple{"inline code", "code.md", styled_run(bytes, "`", "`"),
                         std::vector<std::string>{"run:0.5", "run:1"}},
              std::tuple{"an emphasis", "em.md", styled_run(bytes, "*", "*"),
                         std::vector<std::string>{"run:0.5", "run:1"}},
              std::tuple{"an emphasis among words", "em-among.md",
                         styled_run(bytes, "*", "*", " some [words](https://example.org/) and `code` "),
                         std::vector<std::string>{"run:0.5", "end"}},
              std::tuple{"a cell", "cell.md", long_cell(bytes), std::vector<std::string>{"run:0.5", "run:1"}},
              std::tuple{"a short cell beside a long one", "cell.md", long_cell(bytes),
                         std::vector<std::string>{"at:a cell"}},
              std::tuple{"CJK set as one word in a cell", "cjk-cell.md", cjk_cell(bytes),
                         std::vector<std::string>{"run:0"}},
              std::tuple{"CJK set as one word", "cjk.md", cjk_word(bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"zero-width spaces", "zero-width.md", repeated_to("\u200b", bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"words between zero-width spaces", "zero-width-words.md",
                         repeated_to("word\u200b", bytes), std::vector<std::string>{"start", "end"}},
              std::tuple{"combining marks", "combining.md", repeated_to("ae\u0301io\u0308 ", bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"$a with no closer", "dollars.md", repeated_to("$a ", bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"$$a again and again", "display-dollars.md", repeated_to("$$a ", bytes),
                         std::vector<std::string>{"start", "middle", "end"}},
              std::tuple{"numbered formulas", "numbered-formulas.md", numbered_formulas(bytes),
                         std::vector<std::string>{"start", "middle", "end"}},
              std::tuple{"<a with no closer", "angles.md", repeated_to("<a ", bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"abc again and again", "abc.md", repeated_to("abc", bytes),
                         std::vector<std::string>{"start", "end"}},
              std::tuple{"a few words again and again", "words.md", repeated_to("some words ", bytes),
                         std::vector<std::string>{"start", "end"}}}) {
            scratch.write("documents/" + stem + file_name, text);
            for (const std::string& place : places)
                add_paused_letters(scratch, base, figures, label(what) + ", " + place_name(place),
                                   stem + file_name, place);
        }
    }
}

/// What each inline object of a paragraph of many is.
enum class InlineObjects { Code, MissingPictures, NoteMarks };

/// One paragraph of `count` inline objects of one kind between spaces; note marks follow words, and their
/// notes follow the paragraph.
std::string paragraph_of_inline_objects(InlineObjects kind, std::size_t count)
{
    std::string text;
    for (std::size_t object = 0; object < count; ++object) {
        const std::string number = std::to_string(object);
        text += object == 0 ? "" : " ";
        if (kind == InlineObjects::Code)
            text += "`c" + number + "`";
        else if (kind == InlineObjects::MissingPictures)
            text += "![p" + number + "](missing/" + number + ".png)";
        else
            text += "w" + number + "[^n" + number + "]";
    }
    text += "\n";
    if (kind == InlineObjects::NoteMarks)
        for (std::size_t note = 0; note < count; ++note)
            text += "\n[^n" + std::to_string(note) + "]: The note numbered " + std::to_string(note) + ".\n";
    return text;
}

/// `count` missing inline pictures, ten to a paragraph of words.
std::string paragraphs_of_inline_pictures(std::size_t count)
{
    std::string text;
    for (std::size_t paragraph = 0; paragraph < count / 10; ++paragraph) {
        text += "Paragraph " + std::to_string(paragraph);
        for (std::size_t k = 0; k < 10; ++k)
            text += " with a picture ![p](missing/" + std::to_string(paragraph * 10 + k) + ".png)";
        text += ".\n\n";
    }
    return text;
}

/// Letters at the start and the end of one paragraph of many inline objects of each kind beside formulas
/// and links, at three sizes each; and in the middle of many paragraphs of ten missing pictures each.
void measure_inline_objects(const test::TempDir& scratch, const std::string& base, LargeFigures& figures)
{
    using Sizes = std::array<std::pair<std::size_t, const char*>, 3>;
    constexpr Sizes kToAMillion{{{10'000, "10,000"}, {100'000, "100,000"}, {1'000'000, "1 million"}}};
    constexpr Sizes kNotes{{{10'000, "10,000"}, {100'000, "100,000"}, {300'000, "300,000"}}};
    for (const auto& [kind, what, stem, sizes] :
         {std::tuple{InlineObjects::Code, "inline code spans", "paragraph-code-", kToAMillion},
          std::tuple{InlineObjects::MissingPictures, "missing inline pictures", "paragraph-pictures-",
                     kToAMillion},
          std::tuple{InlineObjects::NoteMarks, "note marks", "paragraph-marks-", kNotes}})
        for (const auto& [count, label] : sizes) {
            const std::string file_name = stem + std::to_string(count) + ".md";
            scratch.write("documents/" + file_name, paragraph_of_inline_objects(kind, count));
            for (const std::string_view place : {"start", "end"})
                add_paused_letters(scratch, base, figures,
                                   std::string(label) + " " + what + " in one paragraph, " +
                                       std::string(place),
                                   file_name, std::string(place));
        }
    for (const auto& [count, label] : kNotes) {
        const std::string file_name = "paragraphs-pictures-" + std::to_string(count) + ".md";
        scratch.write("documents/" + file_name, paragraphs_of_inline_pictures(count));
        add_paused_letters(scratch, base, figures,
                           std::string(label) + " missing inline pictures, 10 a paragraph, in the middle",
                           file_name, "middle");
    }
}

/// Letters 0.4 s apart in an ordinary file, a long paragraph and tables of many shapes, each in a process
/// of its own; the ordinary file first, as the others' yardstick.

void measure_paused_letters(const test::TempDir& scratch, const std::string& base, LargeFigures& figures)
{
    const auto letters_in = [&](std::string name, const std::string& file_name, const std::string& place,
                                const std::string& other = {}, const std::string& bookmarks = {}) {
        add_paused_letters(scratch, base, figures, std::move(name), file_name, place, other, bookmarks);
    };
    scratch.write("documents/ordinary.md", OrdinaryMarkupAuthor().write(kMegabyte));
    if (!std::filesystem::exists(scratch.path() + "/documents/paragraph.md"))
        scratch.write("documents/paragraph.md", long_paragraph(12 * kMegabyte));
    scratch.write("documents/word.md", long_word(20 * kMegabyte));
    scratch.write("documents/reference-table.md", reference_table(100'000));
    scratch.write("documents/numbered-paragraphs.md", numbered_paragraphs(kShortParagraphs));
    write_formulas(scratch);
    for (const auto& [name, file_name, place] :
         {std::tuple{"ordinary markup, 1 MB, at the end", "ordinary.md", "end"},
          std::tuple{"reference table, 3.9 MB, last cell", "reference-table.md", "end"},
          std::tuple{"reference table, first cell", "reference-table.md", "start"},
          std::tuple{"one paragraph, 12 MB, at the end", "paragraph.md", "end"},
          std::tuple{"one paragraph, 12 MB, at the start", "paragraph.md", "start"},
          std::tuple{"one word, 20 MB, at the end", "word.md", "end"},
          std::tuple{"one word, 20 MB, at the start", "word.md", "start"},
          std::tuple{"2.6 million paragraphs, at the start", "numbered-paragraphs.md", "start"}})
        letters_in(name, file_name, place);
    // Source files at three sizes each, highlighted as they are typed into.
    for (const auto& [language, label] : {std::pair{SourceLanguage::C, "C"},
                                          {SourceLanguage::Python, "Python"},
                                          {SourceLanguage::JavaScript, "JavaScript"}})
        for (const auto& [lines, count] : {std::pair{std::size_t{10'000}, "10,000"},
                                           {std::size_t{100'000}, "100,000"},
                                           {std::size_t{1'000'000}, "1 million"}}) {
            const std::string file_name =
                "source-" + std::to_string(lines) + std::string(source_suffix(language));
            scratch.write("documents/" + file_name, source_file(language, lines));
            for (const std::string place : {"end", "middle"})
                letters_in(std::string(label) + ", " + count + " lines, at the " + place, file_name, place);
        }
    // A letter in the middle of many headings, the first after opening among them; and a line more or fewer
    // in the last, which moves no heading but changes the height that the scrollbar's marks stand in.
    for (const auto& [label, count] :
         {std::pair{"10,000", std::size_t{10'000}}, std::pair{"100,000", std::size_t{100'000}},
          std::pair{"1 million", std::size_t{1'000'000}}}) {
        const std::string file_name = std::string("letters-headings-") + label + ".md";
        scratch.write("documents/" + file_name, small_blocks(SmallBlock::AtxHeading, count));
        letters_in(std::string(label) + " headings, in the middle", file_name, "middle");
        letters_in(std::string(label) + " headings, a line more or fewer at the end", file_name, "end",
                   "lines");
    }
    scratch.write("documents/unclosed.c", unclosed_strings_c(2'000'000));
    letters_in("C, 2 million lines of unclosed strings, at the end", "unclosed.c", "end");
    scratch.write("documents/unclosed.txt", unclosed_strings_c(2'000'000));
    letters_in("the same as plain text, at the end", "unclosed.txt", "end");
    // A comment or a string opened at the top and never closed, so that every line below lies in it.
    for (const auto& [label, stem, suffix, opener] :
         {std::tuple{"C, a comment open from the top", "open-comment", ".c", "/*"},
          std::tuple{"C++, a raw string open from the top", "open-raw", ".cpp", "R\"x("},
          std::tuple{"Kotlin, nested comments open from the top", "open-nested", ".kt", "/* /*"},
          std::tuple{"Python, a string open from the top", "open-triple", ".py", "\"\"\""},
          std::tuple{"JavaScript, a template open from the top", "open-template", ".js", "`"}})
        for (const auto& [lines, count] :
             {std::pair{std::size_t{100'000}, "100,000"}, std::pair{std::size_t{1'000'000}, "1 million"}}) {
            const std::string file_name = std::string(stem) + "-" + std::to_string(lines) + suffix;
            scratch.write("documents/" + file_name,
                          std::string(opener) + "\n" + numbered_lines(lines, "int x%zu = 1;\n"));
            letters_in(std::string(label) + ", " + count + " lines, at the end", file_name, "end");
            if (lines == 1'000'000)
                letters_in(std::string(label) + ", " + count + " lines, at the start", file_name, "start");
        }
    // Threads whose messages quote the ones they answer, found again as letters go into them.
    for (const auto& [messages, label] :
         {std::pair{std::size_t{3'000}, "3,000"}, std::pair{std::size_t{30'000}, "30,000"},
          std::pair{std::size_t{100'000}, "100,000"}})
        for (const bool shared : {false, true}) {
            const std::string file_name =
                std::string(shared ? "shared-" : "thread-") + std::to_string(messages) + ".md";
            scratch.write("documents/" + file_name, thread_markup(messages, shared));
            for (const std::string_view place : {"start", "middle", "end"})
                letters_in(std::string("thread of ") + label + " messages" +
                               (shared ? " sharing their words" : "") + ", at the " + std::string(place),
                           file_name, std::string(place));
            // A line more or fewer in a message moves every message below it.
            if (!shared)
                letters_in(std::string("thread of ") + label +
                               " messages, a line more or fewer in the middle",
                           file_name, "middle", "lines");
        }
    // Bookmarks that quote passages spread through the page, found again as it changes.
    for (const auto& [quotes, paragraphs, label] :
         {std::tuple{std::size_t{300}, std::size_t{10'000}, "300 quotes, 10,000 paragraphs"},
          std::tuple{std::size_t{1'000}, std::size_t{10'000}, "1,000 quotes, 10,000 paragraphs"},
          std::tuple{std::size_t{1'000}, std::size_t{100'000}, "1,000 quotes, 100,000 paragraphs"}}) {
        const std::string stem = "quoted-" + std::to_string(quotes) + "-" + std::to_string(paragraphs);
        const std::string document =
            scratch.write("documents/" + stem + ".md", numbered_paragraphs(paragraphs));
        const std::string bookmarks =
            scratch.write(stem + ".bookmarks", quoting_bookmarks(document, quotes, paragraphs));
        for (const std::string_view place : {"middle", "end"})
            letters_in(std::string(label) + ", " + std::string(place), stem + ".md", std::string(place), {},
                       bookmarks);
    }
    // The bookmarks panel open, its folders closed, beside letters in the ordinary file.
    for (const auto& [count, label] :
         {std::pair{std::size_t{20'000}, "20,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{300'000}, "300,000"}}) {
        const std::string bookmarks =
            scratch.write("panel-" + std::to_string(count) + ".bookmarks", deep_bookmarks(count, 50));
        letters_in(std::string(label) + " bookmarks, the panel open, ordinary markup at the end",
                   "ordinary.md", "bookmarks:end", {}, bookmarks);
        letters_in(std::string(label) + " bookmarks, typed into the panel's filter", "ordinary.md", "end",
                   "bookmarks filter", bookmarks);
    }
    // Highlights in the annotation store that quote passages spread through the page, found again as it
    // changes.
    for (const auto& [highlights, paragraphs, label] :
         {std::tuple{std::size_t{300}, std::size_t{10'000}, "300 highlights, 10,000 paragraphs"},
          std::tuple{std::size_t{1'000}, std::size_t{10'000}, "1,000 highlights, 10,000 paragraphs"},
          std::tuple{std::size_t{1'000}, std::size_t{100'000}, "1,000 highlights, 100,000 paragraphs"},
          std::tuple{std::size_t{300}, std::size_t{1'000'000}, "300 highlights, 1 million paragraphs"},
          std::tuple{std::size_t{1'000}, std::size_t{1'000'000}, "1,000 highlights, 1 million paragraphs"}}) {
        const std::string file_name = "highlighted-" + std::to_string(paragraphs) + ".md";
        if (!std::filesystem::exists(scratch.path() + "/documents/" + file_name))
            scratch.write("documents/" + file_name, numbered_paragraphs(paragraphs));
        for (const std::string_view place : {"middle", "end"})
            letters_in(std::string(label) + ", " + std::string(place), file_name, std::string(place),
                       "annotations:" + std::to_string(highlights));
    }
    // With the find bar open on a word of every paragraph, and on one of the last alone, as letters go
    // into the document.
    for (const auto& [paragraphs, label] :
         {std::pair{std::size_t{10'000}, "10,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{1'000'000}, "1 million"}}) {
        const std::string file_name = "found-" + std::to_string(paragraphs) + ".md";
        scratch.write("documents/" + file_name, numbered_paragraphs(paragraphs));
        letters_in(std::string("find bar open, ") + label + " paragraphs, a word of each", file_name,
                   "find:abc:middle");
        letters_in(std::string("find bar open, ") + label + " paragraphs, a word of the last", file_name,
                   "find:w" + std::to_string(10'000'000 + paragraphs - 1).substr(1) + ":middle");
    }
    // With the backlinks window open on a heading that every paragraph links to, as letters go into one of
    // them.
    for (const auto& [paragraphs, label] :
         {std::pair{std::size_t{10'000}, "10,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{1'000'000}, "1 million"}}) {
        const std::string file_name = "linked-" + std::to_string(paragraphs) + ".md";
        scratch.write("documents/" + file_name, linked_paragraphs(paragraphs));
        letters_in(std::string("backlinks window open, ") + label + " paragraphs linking to its heading",
                   file_name, "backlinks:middle");
    }
    // With the outline window open on sections of a heading and ten paragraphs each.
    for (const auto& [sections, label] :
         {std::pair{std::size_t{1'000}, "1,000"}, std::pair{std::size_t{10'000}, "10,000"},
          std::pair{std::size_t{100'000}, "100,000"}}) {
        const std::string file_name = "outlined-" + std::to_string(sections) + ".md";
        std::string text;
        for (std::size_t section = 0; section < sections; ++section)
            text += "## Section " + std::to_string(section) + "\n\n" + numbered_paragraphs(10);
        scratch.write("documents/" + file_name, text);
        letters_in(std::string("outline open, ") + label + " sections, in a paragraph", file_name,
                   "outline:middle");
    }
    // Compare mode, the two documents alike but for a word in one paragraph of every hundred.
    for (const auto& [paragraphs, label] :
         {std::pair{std::size_t{3'000}, "3,000"}, std::pair{std::size_t{30'000}, "30,000"},
          std::pair{std::size_t{300'000}, "300,000"}}) {
        const std::string stem = "compared-" + std::to_string(paragraphs);
        scratch.write("documents/" + stem + ".md", numbered_paragraphs(paragraphs));
        scratch.write("documents/" + stem + "-revised.md", numbered_paragraphs_revised(paragraphs, 100));
        for (const std::string_view place : {"start", "middle", "end"})
            letters_in(std::string("compare mode, ") + label + " paragraphs, " + std::string(place),
                       stem + ".md", std::string(place), "compare:" + stem + "-revised.md");
        // The same with the first fifty paragraphs alike, and the letters in one of them.
        scratch.write("documents/" + stem + "-revised-later.md",
                      numbered_paragraphs_revised(paragraphs, 100, 50));
        letters_in(std::string("compare mode, ") + label + " paragraphs, in the start both share",
                   stem + ".md", "at:w0000010 abc de", "compare:" + stem + "-revised-later.md");
        // The same with a paragraph moved far, from a tenth of the way to nine tenths, and one moved near,
        // thirty paragraphs down from the middle, and the letters in the middle.
        std::string moved = numbered_paragraphs_revised(paragraphs, 100);
        const auto move = [&](std::size_t from, std::size_t to) {
            constexpr std::size_t kParagraph = std::string_view("w0000000 abc de\n\n").size();
            const std::string paragraph = moved.substr(from * kParagraph, kParagraph);
            moved.erase(from * kParagraph, kParagraph);
            moved.insert(to * kParagraph, paragraph);
        };
        move(paragraphs / 10 + 1, paragraphs * 9 / 10 + 1);
        move(paragraphs / 2 + 3, paragraphs / 2 + 33);
        scratch.write("documents/" + stem + "-moved.md", moved);
        letters_in(std::string("compare mode, ") + label + " paragraphs, blocks moved near and far",
                   stem + ".md", "middle", "compare:" + stem + "-moved.md");
    }
    for (const FormulaInput& input : kFormulaInputs)
        for (const auto& [where, place] :
             {std::pair{"at the end", "end"}, std::pair{"at the start", "start"}})
            letters_in(std::string(input.name) + ", " + where, input.file_name, place);
    // One paragraph of 100,000 runs of one kind among words.
    for (const auto& [what, stem, open, close] :
         {std::tuple{"links", "paragraph-links", "[l", "](https://example.org/)"},
          std::tuple{"emphasised words", "paragraph-emphasis", "*w", "*"}}) {
        std::string text;
        for (int run = 0; run < 100'000; ++run)
            text += std::string(run == 0 ? "" : " ") + open + std::to_string(run) + close;
        scratch.write(std::string("documents/") + stem + ".md", text + "\n");
        for (const std::string_view place : {"start", "middle", "end"})
            letters_in(std::string("100,000 ") + what + " in one paragraph, " + std::string(place),
                       std::string(stem) + ".md", std::string(place));
    }
    measure_inline_objects(scratch, base, figures);
    // The Context window open and the pointer resting on a link to the end of many paragraphs, of this page
    // and of the file itself, as letters are typed beside it.
    for (const auto& [paragraphs, label] :
         {std::pair{std::size_t{10'000}, "10,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{1'000'000}, "1 million"}})
        for (const auto& [how, stem] :
             {std::pair{"of the page", "linking-"}, std::pair{"of its file", "naming-"}}) {
            const std::string file_name = stem + std::to_string(paragraphs) + ".md";
            const std::string href =
                how == std::string_view("of the page") ? "#closing" : file_name + "#closing";
            scratch.write("documents/" + file_name, "Intro with [a link](" + href + ") at the top.\n\n" +
                                                        numbered_paragraphs(paragraphs) +
                                                        "## The closing section\n\nThe closing words.\n");
            letters_in(std::string("Context open on a link ") + how + " to the end of " + label +
                           " paragraphs",
                       file_name, "context:start");
        }
    // The Context window on the source of a quote of a long thread, following the letters typed into it.
    for (const auto& [messages, label] :
         {std::pair{std::size_t{3'000}, "3,000"}, std::pair{std::size_t{30'000}, "30,000"},
          std::pair{std::size_t{100'000}, "100,000"}}) {
        const std::string file_name = "quoted-thread-" + std::to_string(messages) + ".md";
        scratch.write("documents/" + file_name, thread_markup(messages));
        letters_in(std::string("Context open on a quote of a thread of ") + label +
                       " messages, letters in the quoted passage",
                   file_name, "context-quote");
    }
    // A transclusion at the top of many paragraphs, of the section at their end, laid out at each letter.
    for (const auto& [paragraphs, label] :
         {std::pair{std::size_t{10'000}, "10,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{1'000'000}, "1 million"}}) {
        const std::string file_name = "transcluding-" + std::to_string(paragraphs) + ".md";
        scratch.write("documents/" + file_name, "Intro paragraph at the top.\n\n:::include closing\n\n" +
                                                    numbered_paragraphs(paragraphs) +
                                                    "## The closing section\n\nThe closing words.\n");
        letters_in(std::string("a transclusion of the end of ") + label + " paragraphs, beside it", file_name,
                   "start");
    }
    for (const auto& [notes, label] :
         {std::pair{std::size_t{10'000}, "10,000"}, std::pair{std::size_t{100'000}, "100,000"},
          std::pair{std::size_t{300'000}, "300,000"}}) {
        const std::string file_name = "notes-" + std::to_string(notes) + ".md";
        scratch.write("documents/" + file_name, footnoted_paragraphs(notes));
        letters_in(std::string(label) + " footnotes, 10 marks a paragraph, at the start", file_name, "start");
        letters_in(std::string(label) + " footnotes, among the notes at the end", file_name, "end");
    }
    // Letters before a run of pictures, after it, and in a caption in its middle.
    write_picture_files(scratch);
    for (const auto& [kind, stem, what] :
         {std::tuple{RunPictures::Missing, "pictures-", "missing pictures"},
          std::tuple{RunPictures::Present, "present-pictures-", "pictures"},
          std::tuple{RunPictures::Captioned, "figures-", "captioned figures"}})
        for (const auto& [pictures, label] :
             {std::pair{std::size_t{3'000}, "3,000"}, std::pair{std::size_t{30'000}, "30,000"},
              std::pair{std::size_t{100'000}, "100,000"}}) {
            const std::string file_name = stem + std::to_string(pictures) + ".md";
            scratch.write("documents/" + file_name, run_of_pictures(pictures, kind));
            const std::string run = std::string("a run of ") + label + " " + what;
            letters_in(run + ", after it", file_name, "end");
            letters_in(run + ", before it", file_name, "start");
            if (kind == RunPictures::Captioned)
                letters_in(run + ", in a caption halfway", file_name,
                           "at:Caption " + std::to_string(pictures / 2));
        }
    measure_long_runs(scratch, base, figures);
    // A word without a space in a table's cell, at its end in the last cell and at its start in the head.
    for (const auto& [letters, label] :
         {std::pair{std::size_t{50'000}, "50,000"}, std::pair{std::size_t{200'000}, "200,000"},
          std::pair{std::size_t{2'000'000}, "2 million"}, std::pair{std::size_t{20'000'000}, "20 million"}}) {
        std::string word = long_word(letters);
        word.pop_back();
        const std::string stem = "word-in-cell-" + std::to_string(letters);
        scratch.write("documents/" + stem + "-last.md", "| a | b |\n|---|---|\n| a cell | " + word + " |\n");
        scratch.write("documents/" + stem + "-head.md", "| " + word + " | b |\n|---|---|\n| a cell | c |\n");
        letters_in(std::string("one word in a cell, ") + label + " letters, at the end", stem + "-last.md",
                   "end");
        letters_in(std::string("one word in a cell, ") + label + " letters, at the start", stem + "-head.md",
                   "start");
    }
    // Letters at the start or in the middle of a long word in a cell, then at its end, or at its start.
    for (const auto& [name, place] :
         {std::pair{"start then end", "last:0 then end"}, std::pair{"middle then end", "last:0.5 then end"},
          std::pair{"middle then start", "last:0.5 then last:0"}})
        letters_in(std::string("one word in a cell, 20 million letters, ") + name,
                   "word-in-cell-20000000-last.md", place);
    // In one tile of a split, while the other shows the document above, at or below the letters.
    for (const auto& [name, file_name, place, other] :
         {std::tuple{"split, reference table, last cell, other halfway", "reference-table.md", "end", "0.5"},
          std::tuple{"split, reference table, last cell, other there", "reference-table.md", "end", "same"},
          std::tuple{"split, reference table, middle, other above", "reference-table.md", "middle", "0.1"},
          std::tuple{"split, reference table, middle, other at end", "reference-table.md", "middle", "1"},
          std::tuple{"split, 2.6 million paragraphs, other halfway", "numbered-paragraphs.md", "start",
                     "0.5"}})
        letters_in(name, file_name, place, other);
    // In pages, turned on by F8: prose and many small tables at three sizes each.
    for (const auto& [label, bytes] : {std::pair{"10 KB", std::size_t{10'000}}, std::pair{"1 MB", kMegabyte},
                                       std::pair{"10 MB", 10 * kMegabyte}}) {
        const std::string file_name = std::string("paged-prose-") + label + ".md";
        scratch.write("documents/" + file_name, OrdinaryMarkupAuthor().write(bytes));
        letters_in(std::string("pages, ordinary markup, ") + label + ", at the end", file_name, "paged:end");
    }
    for (const auto& [label, count] :
         {std::pair{"3,000", std::size_t{3'000}}, std::pair{"10,000", std::size_t{10'000}},
          std::pair{"30,000", std::size_t{30'000}}, std::pair{"100,000", std::size_t{100'000}}}) {
        const std::string file_name = std::string("paged-tables-") + label + ".md";
        scratch.write("documents/" + file_name, small_tables(count));
        letters_in(std::string("pages, ") + label + " tables of 2x2, at the end", file_name, "paged:end");
    }
    // The strip of notes asks each new layout of the pages whether it places any reference.
    scratch.write("documents/paged-notes.md", footnoted_paragraphs(10'000));
    letters_in("pages, 10,000 footnotes, among the notes at the end", "paged-notes.md", "paged:end");
    scratch.write("documents/paged-tall-tables.md", tall_tables(1'000, 30));
    letters_in("pages, 1,000 tables of 31 rows, at the end", "paged-tall-tables.md", "paged:end");
    letters_in("pages, 1,000 tables of 31 rows, in the middle", "paged-tall-tables.md", "paged:middle");
    scratch.write("documents/paged-tables-pictures.md", tables_among_pictures_and_formulas(10'000));
    letters_in("pages, 10,000 tables among pictures and formulas, at the start", "paged-tables-pictures.md",
               "paged:start");
    const std::vector<test::TableShape> shapes = typed_table_shapes();
    for (std::size_t number = 0; number < shapes.size(); ++number) {
        const test::TableShape& shape = shapes[number];
        const std::string file_name = "shaped-" + std::to_string(number) + ".md";
        scratch.write("documents/" + file_name, test::shaped_table_markdown(shape));
        const std::string name = shape_name(shape);
        const std::string widest = test::shaped_cell(shape, test::widest_word_cell(shape)).text;
        for (const auto& [where, place] :
             {std::pair{"last cell", std::string("end")}, std::pair{"first cell", std::string("start")},
              std::pair{"a middle row", std::string("middle")}, std::pair{"widest word", "at:" + widest}})
            letters_in(name + ", " + where, file_name, place);
    }
}

/// The letters in long runs after those in an ordinary file, their yardstick.
void measure_ordinary_then_long_runs(const test::TempDir& scratch, const std::string& base,
                                     LargeFigures& figures)
{
    scratch.write("documents/ordinary.md", OrdinaryMarkupAuthor().write(kMegabyte));
    add_paused_letters(scratch, base, figures, "ordinary markup, 1 MB, at the end", "ordinary.md", "end");
    measure_long_runs(scratch, base, figures);
}

/// One part of the large figures alone, such as the letters after pauses.
LargeFigures measure_alone(void (*measure)(const test::TempDir& scratch, const std::string& base,
                                           LargeFigures& figures))
{
    const test::TempDir scratch;
    const std::string base = scratch.write("documents/base.md", "# A note\n\nA line or two.\n");
    LargeFigures figures;
    measure(scratch, base, figures);
    return figures;
}

/// Tables wide, tall or of cells that span many columns, in every format that has them, each opened in a
/// process of its own.
void measure_tables(const test::TempDir& scratch, const std::string& base, std::vector<LargeRow>& rows)
{
    const auto add = [&](std::string name, const std::string& file_name, const std::string& bytes,
                         bool bounded_by_size) {
        const std::string path = scratch.write("documents/" + file_name, bytes);
        rows.push_back({.name = std::move(name),
                        .figures = opening_in_own_process({"--opening", base, path}),
                        .peak_target = bounded_by_size
                                           ? std::optional(kPeakTargetPerFileMegabyte *
                                                           static_cast<double>(bytes.size()) / kMegabyte)
                                           : std::nullopt});
    };
    // A page of a few kilobytes whose cells span a hundred thousand columns.
    add("100 cells spanning 1,000, HTML", "spans.html", spanned_cells(100, 1000, TableFormat::Html), false);
    add("100 cells spanning 1,000, JATS", "spans.xml", spanned_cells(100, 1000, TableFormat::Jats), false);
    add("100 cells spanning 1,000, DOCX", "spans.docx", spanned_cells_docx(100, 1000), false);
    add("100 cells spanning 1,000, ODT", "spans.odt", spanned_cells_odt(100, 1000), false);
    add("1,000 cells spanning 1,000, HTML", "spans-1000.html", spanned_cells(1000, 1000, TableFormat::Html),
        false);
    // The same over a row of two plain cells, whose empty slots each end in a rule.
    std::string over_plain = spanned_cells(1000, 1000, TableFormat::Html);
    over_plain.insert(over_plain.rfind("</table>"), "<tr><td>a</td><td>b</td></tr>");
    add("1,000 spans over 2 plain, HTML", "spans-over-plain.html", over_plain, false);
    for (const auto& [format, extension] :
         {std::pair{TableFormat::Markdown, "md"}, {TableFormat::Org, "org"}, {TableFormat::Html, "html"}}) {
        add(std::string("10,000 columns, 1 row, ") + extension, std::string("wide-1.") + extension,
            wide_table(10'000, 1, format), true);
        add(std::string("10,000 columns, 100 rows, ") + extension, std::string("wide-100.") + extension,
            wide_table(10'000, 100, format), true);
    }
    for (const auto& [format, extension] :
         {std::pair{TableFormat::Markdown, "md"}, {TableFormat::Org, "org"}, {TableFormat::Html, "html"}})
        add(std::string("50,000 columns, 1 row, ") + extension, std::string("wide-50000.") + extension,
            wide_table(50'000, 1, format), true);
    // A million cells in shapes between the widest and the tallest.
    add("1,000 columns, 1,000 rows, md", "wide-1000.md", wide_table(1'000, 1'000, TableFormat::Markdown),
        true);
    add("100 columns, 10,000 rows, md", "wide-100-cols.md", wide_table(100, 10'000, TableFormat::Markdown),
        true);
    for (const auto& [format, extension] :
         {std::pair{TableFormat::Markdown, "md"}, {TableFormat::Org, "org"}, {TableFormat::Html, "html"}})
        add(std::string("10 columns, 100,000 rows, ") + extension, std::string("tall-10.") + extension,
            wide_table(10, 100'000, format), true);
}

LargeFigures measure_table_shapes()
{
    const test::TempDir scratch;
    const std::string base = scratch.write("documents/base.md", "# A note\n\nA line or two.\n");
    LargeFigures figures;
    measure_tables(scratch, base, figures.opening);
    return figures;
}

/// A selection of everything narrowed and deleted at three sizes of ordinary text, and at 20,000 and 200,000
/// short paragraphs, whose deletion must cost not much more than ten times as much.
void measure_selections(const test::TempDir& scratch, const std::string& base, LargeFigures& figures)
{
    const auto add = [&](std::string name, const std::string& file_name, const std::string& text) {
        const std::string path = scratch.write("documents/" + file_name, text);
        std::optional<SelectionEdits> edits;
        if (const auto answer = output_of_own_process({"--selection-edits", base, path})) {
            SelectionEdits read;
            if (std::sscanf(answer->c_str(), "%lf %lf %lf %lf", &read.narrowing, &read.deleting,
                            &read.opened_peak, &read.deleted_peak) == 4)
                edits = read;
        }
        figures.selections.push_back({std::move(name), edits});
    };
    add("ordinary, 10 KB", "selected-10k.md", ordinary_markup(10 * 1024));
    add("ordinary, 1 MB", "selected-1m.md", ordinary_markup(kMegabyte));
    add("ordinary, 10 MB", "selected-10m.md", ordinary_markup(10 * kMegabyte));
    add("20,000 paragraphs", "selected-20k.md", short_paragraphs(20'000, ParagraphFormat::Markdown));
    add("200,000 paragraphs", "selected-200k.md", short_paragraphs(200'000, ParagraphFormat::Markdown));
}

/// Every character from the space to the end of the third plane but surrogates and controls, this many
/// to a paragraph: a text of which hardly two characters are alike, most from fallback faces or boxes.
std::string distinct_characters(std::size_t per_paragraph)
{
    std::string text;
    std::size_t in_paragraph = 0;
    for (char32_t cp = U' '; cp < 0x40000; ++cp) {
        if (!is_scalar_value(cp) || (cp >= 0x7F && cp <= 0x9F))
            continue;
        utf8_append(text, cp);
        if (++in_paragraph == per_paragraph) {
            text += "\n\n";
            in_paragraph = 0;
        }
    }
    return text + "\n";
}

/// The large figures; with `openings_only`, only the rows of opening, paging and starting with bookmarks.
LargeFigures measure_large(bool openings_only)
{
    const test::TempDir scratch;
    const std::string base = scratch.write("documents/base.md", "# A note\n\nA line or two.\n");
    LargeFigures figures;
    std::vector<LargeRow>& rows = figures.opening;
    const auto add = [&](std::string name, const std::string& file_name, const std::string& text) {
        const std::string path = scratch.write("documents/" + file_name, text);
        rows.push_back(
            {.name = std::move(name),
             .figures = opening_in_own_process({"--opening", base, path}),
             .peak_target = kPeakTargetPerFileMegabyte * static_cast<double>(text.size()) / kMegabyte});
    };
    add("one paragraph, 12 MB", "paragraph.md", long_paragraph(12 * kMegabyte));
    add("one paragraph, 50 MB", "paragraph-50.md", long_paragraph(50 * kMegabyte));
    const std::string table = long_table(100'000, TableFormat::Markdown);
    const std::string long_one = long_table(300'000, TableFormat::Markdown);
    add("100,000 table rows, Markdown", "table.md", table);
    add("300,000 table rows, Markdown", "table-300.md", long_one);
    const std::string paragraphs = short_paragraphs(kShortParagraphs, ParagraphFormat::Markdown);
    add("2.6 million paragraphs, Markdown", "paragraphs.md", paragraphs);
    add("2.6 million paragraphs, HTML", "paragraphs.html",
        short_paragraphs(kShortParagraphs, ParagraphFormat::Html));
    rows.push_back(
        {.name = "2.6 million paragraphs, find bar",
         .figures =
             opening_in_own_process({"--finding-peak", base, scratch.path() + "/documents/paragraphs.md"}),
         .peak_target = kPeakTargetPerFileMegabyte * static_cast<double>(paragraphs.size()) / kMegabyte});
    for (const FormulaInput& input : kFormulaInputs)
        add(input.name, input.file_name, formula_text(input));
    // A source file that is one long block, and the same text as plain text.
    {
        const std::string unclosed = unclosed_strings_c(11'000'000);
        add("C, 11 million lines of unclosed strings", "opening-unclosed.c", unclosed);
        add("the same as plain text", "opening-unclosed.txt", unclosed);
    }
    add("every character to U+3FFFF, 300 a paragraph", "distinct.md", distinct_characters(300));
    // Many small blocks of each kind, at three sizes each.
    for (const auto& [label, count] :
         {std::pair{"10,000", std::size_t{10'000}}, std::pair{"30,000", std::size_t{30'000}},
          std::pair{"100,000", std::size_t{100'000}}}) {
        add(std::string(label) + " tables of 2x2", std::string("small-tables-") + label + ".md",
            small_tables(count));
        add(std::string(label) + " tables of one cell", std::string("one-cells-") + label + ".md",
            small_blocks(SmallBlock::OneCellTable, count));
    }
    for (const auto& [label, count] :
         {std::pair{"10,000", std::size_t{10'000}}, std::pair{"100,000", std::size_t{100'000}},
          std::pair{"1 million", std::size_t{1'000'000}}}) {
        add(std::string(label) + " headings", std::string("headings-") + label + ".md",
            small_blocks(SmallBlock::AtxHeading, count));
        add(std::string(label) + " setext headings", std::string("setext-") + label + ".md",
            small_blocks(SmallBlock::SetextHeading, count));
    }
    write_picture_files(scratch);
    for (const auto& [kind, stem, what] :
         {std::tuple{RunPictures::Missing, "pictures-", "missing pictures"},
          std::tuple{RunPictures::Present, "present-pictures-", "pictures"},
          std::tuple{RunPictures::Captioned, "figures-", "captioned figures"}})
        for (const auto& [pictures, label] :
             {std::pair{std::size_t{3'000}, "3,000"}, std::pair{std::size_t{30'000}, "30,000"},
              std::pair{std::size_t{100'000}, "100,000"}})
            add(std::string("a run of ") + label + " " + what, stem + std::to_string(pictures) + ".md",
                run_of_pictures(pictures, kind));
    // F8 on a document already open, to its pages' pixels.
    for (const auto& [label, count] :
         {std::pair{"3,000", std::size_t{3'000}}, std::pair{"10,000", std::size_t{10'000}},
          std::pair{"30,000", std::size_t{30'000}}, std::pair{"100,000", std::size_t{100'000}}}) {
        const std::string text = small_tables(count);
        const std::string path = scratch.write(std::string("documents/tables-") + label + ".md", text);
        rows.push_back(
            {.name = std::string("pages of ") + label + " tables of 2x2, F8",
             .figures = opening_in_own_process({"--paging", base, path}),
             .peak_target = kPeakTargetPerFileMegabyte * static_cast<double>(text.size()) / kMegabyte});
    }
    add("100,000 table rows, Org", "table.org", long_table(100'000, TableFormat::Org));
    add("100,000 table rows, HTML", "table.html", long_table(100'000, TableFormat::Html));
    add("100,000 table rows, JATS", "table.xml", long_table(100'000, TableFormat::Jats));
    measure_tables(scratch, base, rows);
    // A package is bounded by the text it brings, which is the most it may hold.
    const auto add_package = [&](std::string name, const std::string& file_name, const std::string& bytes) {
        const std::string path = scratch.write("documents/" + file_name, bytes);
        rows.push_back({.name = std::move(name),
                        .figures = opening_in_own_process({"--opening", base, path}),
                        .peak_target = kPeakTargetPerFileMegabyte * kShownPartBytes / kMegabyte});
    };
    add_package("EPUB, 4 chapters of 63 MB", "book.epub", large_epub(4, 63 * kMegabyte));
    add_package("EPUB, 1 chapter of 63 MB", "chapter.epub", large_epub(1, 63 * kMegabyte));
    add_package("DOCX, a body of 63 MB", "report.docx", large_docx(63 * kMegabyte));
    // Each chapter is found in the archive's directory, which holds them all.
    add_package("EPUB, 100,000 chapters", "chapters.epub", large_epub(100'000, 300));
    const std::string bookmarks = scratch.write("bookmarks", deep_bookmarks(20'000, 50));
    rows.push_back({.name = "20,000 bookmarks 50 folders deep",
                    .figures = opening_in_own_process({"--bookmarks", base, bookmarks}),
                    .start_target = kBookmarksStartTarget});
    for (const auto& [count, name] : {std::pair<std::size_t, const char*>{20'000, "20,000"},
                                      {100'000, "100,000"},
                                      {300'000, "300,000"}}) {
        const std::string file = scratch.write("bookmarks", deep_bookmarks(count, 50));
        rows.push_back({.name = std::string(name) + " bookmarks, the panel open",
                        .figures = opening_in_own_process({"--bookmarks-panel", base, file}),
                        .start_target = kBookmarksStartTarget});
    }
    if (openings_only)
        return figures;
    const auto typing = [&](std::string name, const std::string& file_name, std::string measure) {
        std::optional<double> milliseconds;
        const std::string path = scratch.path() + "/documents/" + file_name;
        if (const auto answer = output_of_own_process({std::move(measure), base, path}))
            milliseconds = std::stod(*answer);
        figures.typing.push_back({std::move(name), milliseconds});
    };
    typing("100,000 table rows, Markdown", "table.md", "--typing-in-table");
    typing("300,000 table rows, Markdown", "table-300.md", "--typing-in-table");
    typing("100,000 rows, past a column's room", "table.md", "--typing-past-room");
    typing("100,000 rows, the first key past it", "table.md", "--first-key-past-room");
    for (const auto& [name, file_name] : {std::pair{"2.6 million paragraphs, Markdown", "paragraphs.md"},
                                          std::pair{"2.6 million paragraphs, HTML", "paragraphs.html"}}) {
        std::optional<MovingKeys> keys;
        const std::string path = scratch.path() + "/documents/" + file_name;
        if (const auto answer = output_of_own_process({"--moving-keys", base, path})) {
            MovingKeys read;
            if (std::sscanf(answer->c_str(), "%lf %lf %lf %lf %lf", &read.page_down, &read.home, &read.end,
                            &read.find_bar, &read.pointer) == 5)
                keys = read;
        }
        figures.moving.push_back({name, keys});
    }
    measure_paused_letters(scratch, base, figures);
    const std::string page = scratch.write("documents/reference.html", reference_page(5'800'000));
    std::optional<FindKeys> find_keys;
    if (const auto answer = output_of_own_process({"--finding", base, page})) {
        FindKeys read;
        if (std::sscanf(answer->c_str(), "%lf %lf %lf", &read.slowest, &read.median, &read.first_to_match) ==
            3)
            find_keys = read;
    }
    figures.finding.push_back({"reference page, 5.8 MB, HTML", find_keys});
    measure_selections(scratch, base, figures);
    return figures;
}

void print_large_table(const LargeFigures& figures)
{
    std::printf("Large inputs, each opened in a process of its own after a small document, whose resident\n"
                "memory is the base. For the bookmarks, what they add to a start on the small document.\n"
                "A * marks a figure above its target.\n\n");
    std::printf("%-34s  %-20s  %-20s  %s\n", "", "  seconds   at most", " peak MB   at most", "frame ms");
    for (const LargeRow& row : figures.opening) {
        if (!row.figures) {
            std::printf("%-34s  failed\n", row.name.c_str());
            continue;
        }
        std::printf("%-34s  %s  %s  %8.1f\n", row.name.c_str(),
                    against(row.figures->seconds, row.start_target).c_str(),
                    against(row.figures->peak, row.peak_target).c_str(), row.figures->frame);
    }
    std::printf("\n%-34s  %s\n", "Typing in a cell of a long table", "key to pixels ms   at most");
    for (const TypingRow& row : figures.typing) {
        if (row.milliseconds)
            std::printf("%-34s  %s\n", row.name.c_str(),
                        against(*row.milliseconds, kQuickestKeyMilliseconds).c_str());
        else
            std::printf("%-34s  failed\n", row.name.c_str());
    }
    std::printf("\n%-34s  %-20s  %-20s  %-20s  %-20s  %s\n", "Keys, key to pixels ms", "Page Down at most",
                "Ctrl+Home at most", "Ctrl+End at most", "Ctrl+F at most",
                "pointer step to its frame's end, at most");
    for (const MovingRow& row : figures.moving) {
        if (!row.keys) {
            std::printf("%-34s  failed\n", row.name.c_str());
            continue;
        }
        std::printf("%-34s  %s  %s  %s  %s  %s\n", row.name.c_str(),
                    against(row.keys->page_down, kMovingKeyMilliseconds).c_str(),
                    against(row.keys->home, kMovingKeyMilliseconds).c_str(),
                    against(row.keys->end, kMovingKeyMilliseconds).c_str(),
                    against(row.keys->find_bar, kMovingKeyMilliseconds).c_str(),
                    against(row.keys->pointer, kPointerStepMilliseconds).c_str());
    }
    // The yardstick is the median letter of the first row, an ordinary file, in the same run.
    const std::optional<double> paused_goal =
        figures.paused.empty() || !figures.paused.front().letters
            ? std::nullopt
            : std::optional(3 * figures.paused.front().letters->to_pixels.median);
    std::printf("\n%-34s  %s\n", "Letters 0.4 s apart, key to pixels",
                "first ms  median ms  slowest after  at most  frame end ms: first  median  slowest"
                "  peak MB: opened  typed  slowest rest frame ms");
    for (const PausedLettersRow& row : figures.paused) {
        if (!row.letters) {
            std::printf("%-34s  failed\n", row.name.c_str());
            continue;
        }
        const LetterTimes& pixels = row.letters->to_pixels;
        const LetterTimes& frame_end = row.letters->to_frame_end;
        std::printf("%-34s  %8.2f  %9.2f  %s%24.2f  %6.2f  %7.2f  %15.1f  %5.1f  %s\n", row.name.c_str(),
                    pixels.first, pixels.median, against(pixels.slowest_after, paused_goal).c_str(),
                    frame_end.first, frame_end.median, frame_end.slowest_after, row.letters->opened_peak,
                    row.letters->typed_peak, against(row.letters->slowest_rest_frame, paused_goal).c_str());
    }
    std::printf(
        "At most is 3 times the first row's median. Frame end is from the key to the end of its frame,\n"
        "which goes on after the frame's pixels are sent. The slowest rest frame is the slowest frame of\n"
        "the pauses, such as one that settles what the letters left: a letter typed then waits for it.\n");
    std::printf("\n%-34s  %s\n", "Find as you type, \"callback\"",
                "slowest key ms   at most  median ms  first key to its match ms");
    for (const FindingRow& row : figures.finding) {
        if (row.milliseconds)
            std::printf("%-34s  %s  %9.2f  %9.2f\n", row.name.c_str(),
                        against(row.milliseconds->slowest, kFindKeyMilliseconds).c_str(),
                        row.milliseconds->median, row.milliseconds->first_to_match);
        else
            std::printf("%-34s  failed\n", row.name.c_str());
    }
    if (!figures.selections.empty())
        std::printf("\n%-34s  %s\n", "All selected", "Shift+Up ms  Delete ms  open peak MB  deleted peak MB");
    for (const SelectionRow& row : figures.selections) {
        if (!row.edits) {
            std::printf("%-34s  failed\n", row.name.c_str());
            continue;
        }
        std::printf("%-34s  %11.2f  %9.2f  %12.1f  %15.1f\n", row.name.c_str(), row.edits->narrowing,
                    row.edits->deleting, row.edits->opened_peak, row.edits->deleted_peak);
    }
}

void print_letters(const LettersAfterPauses& letters)
{
    const LetterTimes& pixels = letters.to_pixels;
    const LetterTimes& frame_end = letters.to_frame_end;
    std::printf("%f %f %f %f %f %f %f %f %f\n", pixels.first, pixels.slowest_after, pixels.median,
                frame_end.first, frame_end.slowest_after, frame_end.median, letters.opened_peak,
                letters.typed_peak, letters.slowest_rest_frame);
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    using namespace quorvel::app;
    const auto print_milliseconds = [](double milliseconds) { std::printf("%f\n", milliseconds); };
    if (argc == 4 && std::string_view(argv[1]) == "--shaped-table") {
        if (std::string_view(argv[2]) == "ordinary") {
            quorvel::test::write_test_file(argv[3], quorvel::OrdinaryMarkupAuthor().write(kMegabyte));
            return 0;
        }
        if (std::string_view(argv[2]) == "reference") {
            quorvel::test::write_test_file(argv[3], reference_table(100'000));
            return 0;
        }
        // The inputs of the rows, to measure one of them alone: each form names a count of what it writes.
        const std::pair<const char*, std::string (*)(std::size_t)> counted[] = {
            {"ordinary:%zu", [](std::size_t bytes) { return quorvel::OrdinaryMarkupAuthor().write(bytes); }},
            {"small-tables:%zu", small_tables},
            {"thread:%zu", [](std::size_t messages) { return thread_markup(messages); }},
            {"bookmarks:%zu", [](std::size_t count) { return deep_bookmarks(count, 50); }},
            {"backlinks:%zu", linked_paragraphs},
            {"tables-pictures:%zu", tables_among_pictures_and_formulas},
            {"tall-tables:%zu", [](std::size_t count) { return tall_tables(count, 30); }},
            {"long:%zu", [](std::size_t rows) { return long_table(rows, TableFormat::Markdown); }},
        };
        for (const auto& [form, write] : counted)
            if (std::size_t count = 0; std::sscanf(argv[2], form, &count) == 1 && count > 0) {
                quorvel::test::write_test_file(argv[3], write(count));
                return 0;
            }
        if (unsigned columns = 0, rows = 0;
            std::sscanf(argv[2], "wide:%ux%u", &columns, &rows) == 2 && columns > 0 && rows > 0) {
            quorvel::test::write_test_file(argv[3], wide_table(columns, rows, TableFormat::Markdown));
            return 0;
        }
        const auto shapes = typed_table_shapes();
        const std::size_t number = std::stoul(argv[2]);
        if (number >= shapes.size())
            return 1;
        quorvel::test::write_test_file(argv[3], quorvel::test::shaped_table_markdown(shapes[number]));
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "--typing-in-table")
        return measure_then_print(
            "app_large_bench", [&] { return typing_in_table(argv[2], argv[3]); }, print_milliseconds);
    if (argc == 4 && std::string_view(argv[1]) == "--typing-past-room")
        return measure_then_print(
            "app_large_bench", [&] { return typing_past_room(argv[2], argv[3]); }, print_milliseconds);
    if (argc == 4 && std::string_view(argv[1]) == "--finding")
        return measure_then_print(
            "app_large_bench", [&] { return finding(argv[2], argv[3]); },
            [](const FindKeys& keys) {
                std::printf("%f %f %f\n", keys.slowest, keys.median, keys.first_to_match);
            });
    if (argc == 4 && std::string_view(argv[1]) == "--first-key-past-room")
        return measure_then_print(
            "app_large_bench", [&] { return first_key_past_room(argv[2], argv[3]); }, print_milliseconds);
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--letters-after-rests") {
        wait_after_letter = kRestBetweenLetters;
        mode = "--letters-after-pauses";
    }
    if (((argc == 5 || argc == 6) && mode == "--letters-after-pauses") ||
        (argc == 6 && (mode == "--letters-beside-bookmarks" || mode == "--letters-beside-annotations")))
        return measure_then_print(
            "app_large_bench",
            [&] {
                if (mode == "--letters-beside-bookmarks")
                    return letters_after_pauses(argv[2], argv[3], argv[5], {}, argv[4]);
                if (mode == "--letters-beside-annotations")
                    return letters_after_pauses(argv[2], argv[3], argv[5], {}, {},
                                                static_cast<std::size_t>(std::stoul(argv[4])));
                return letters_after_pauses(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
            },
            print_letters);
    if (argc == 4 && mode == "--letters-in-bookmarks-filter")
        return measure_then_print(
            "app_large_bench", [&] { return letters_in_bookmarks_filter(argv[2], argv[3]); }, print_letters);
    if (argc == 4 && mode == "--bookmarks-list-to-end")
        return measure_then_print(
            "app_large_bench", [&] { return bookmarks_list_to_end(argv[2], argv[3]); },
            [](const ListJump& jump) {
                std::printf("%f %f %f %zu\n", jump.first_frame, jump.to_settle, jump.slowest_frame,
                            jump.frames);
            });
    if (argc == 5 && mode == "--settling")
        return measure_then_print(
            "app_large_bench", [&] { return settled_after_letters(argv[2], argv[3], argv[4]); },
            [](const SettledRows& settled) {
                std::printf("%zu %f %f %f %f %f\n", settled.frames, settled.to_settle, settled.slowest_frame,
                            settled.median_frame, settled.frame_95, settled.typed_peak);
            });
    if (argc == 5 && mode == "--resizing")
        return measure_then_print(
            "app_large_bench", [&] { return resizes_after_pauses(argv[2], argv[3], argv[4]); },
            [](const ResizeSteps& steps) {
                std::printf("%f %f %f %f %f %d %f %f %s %d %f %f\n", steps.median, steps.slowest,
                            steps.at_rest, steps.peak, steps.slowest_rest, steps.settling_frames,
                            steps.to_settle, steps.letter_while_settling,
                            steps.letter_came_while_settling ? "while-settling" : "after-settling",
                            steps.rest_frames, steps.rest_to_settle, steps.rest_slowest);
            });
    if (argc == 5 && mode == "--lines-moved-after-pauses")
        return measure_then_print(
            "app_large_bench", [&] { return lines_moved_after_pauses(argv[2], argv[3], argv[4]); },
            print_letters);
    if (argc == 5 && mode == "--items-after-pauses")
        return measure_then_print(
            "app_large_bench", [&] { return items_after_pauses(argv[2], argv[3], argv[4]); }, print_letters);
    if (argc == 5 && mode == "--following-link")
        return measure_then_print(
            "app_large_bench", [&] { return following_link(argv[2], argv[3], argv[4]); },
            [](const FollowedLink& times) {
                std::printf("%f %f\n", times.following, times.slowest_frame_after);
            });
    if (argc == 6 && mode == "--letters-in-compare")
        return measure_then_print(
            "app_large_bench", [&] { return letters_in_compare(argv[2], argv[3], argv[4], argv[5]); },
            print_letters);
    if (argc == 7 && std::string_view(argv[1]) == "--across-room")
        return measure_then_print(
            "app_large_bench",
            [&] { return across_room(argv[2], argv[3], argv[4], std::stoi(argv[5]), std::stoi(argv[6])); },
            [](std::pair<double, double> keys) { std::printf("%f %f\n", keys.first, keys.second); });
    if (argc == 4 && std::string_view(argv[1]) == "--narrowing")
        return measure_then_print(
            "app_large_bench", [&] { return narrowing_a_whole_selection(argv[2], argv[3]); },
            print_milliseconds);
    if (argc == 4 && std::string_view(argv[1]) == "--selection-edits")
        return measure_then_print(
            "app_large_bench", [&] { return selection_edits(argv[2], argv[3]); },
            [](const SelectionEdits& edits) {
                std::printf("%f %f %f %f\n", edits.narrowing, edits.deleting, edits.opened_peak,
                            edits.deleted_peak);
            });
    if (argc == 5 && std::string_view(argv[1]) == "--block-edit")
        return measure_then_print(
            "app_large_bench", [&] { return block_edit(argv[2], argv[3], argv[4]); },
            [](const BlockEditTimes& times) {
                std::printf("%f %f %f\n", times.edit, times.undo, times.redo);
            });
    if (argc == 2 && std::string_view(argv[1]) == "--block-edits") {
        measure_block_edits();
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--selections")
        return measure_then_print(
            "app_large_bench", [] { return measure_alone(measure_selections); }, print_large_table);
    if (argc == 4 && std::string_view(argv[1]) == "--keys-before-settling")
        return measure_then_print(
            "app_large_bench",
            [&] {
                return std::pair{key_before_settling(argv[2], argv[3], true),
                                 key_before_settling(argv[2], argv[3], false)};
            },
            [](const std::pair<KeyBeforeSettling, KeyBeforeSettling>& keys) {
                std::printf("%f %zu %f %zu\n", keys.first.milliseconds, keys.first.lines_broken,
                            keys.second.milliseconds, keys.second.lines_broken);
            });
    if (argc == 4 && std::string_view(argv[1]) == "--moving-keys")
        return measure_then_print(
            "app_large_bench", [&] { return moving_keys(argv[2], argv[3]); },
            [](const MovingKeys& keys) {
                std::printf("%f %f %f %f %f\n", keys.page_down, keys.home, keys.end, keys.find_bar,
                            keys.pointer);
            });
    if (argc == 4)
        return measure_then_print(
            "app_large_bench", [&] { return measure_one(argv[1], argv[2], argv[3]); }, print_figures);
    if (argc == 2 && std::string_view(argv[1]) == "--tables")
        return measure_then_print("app_large_bench", measure_table_shapes, print_large_table);
    if (argc == 2 && std::string_view(argv[1]) == "--long-runs")
        return measure_then_print(
            "app_large_bench", [] { return measure_alone(measure_ordinary_then_long_runs); },
            print_large_table);
    if (argc == 2 && std::string_view(argv[1]) == "--letters")
        return measure_then_print(
            "app_large_bench", [] { return measure_alone(measure_paused_letters); }, print_large_table);
    if (argc == 2 && std::string_view(argv[1]) == "--openings")
        return measure_then_print(
            "app_large_bench", [] { return measure_large(true); }, print_large_table);
    return measure_then_print(
        "app_large_bench", [] { return measure_large(false); }, print_large_table);
}
